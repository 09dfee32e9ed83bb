/*
 * Writes fields and rows as a persisted XML rowset to a new file. The schema text is built first,
 * then the rows are appended to the text buffer of a RowsetFile, which passes it to the disk in
 * pieces. Rows with pending changes go inside rs:insert, rs:delete or rs:update, the others
 * directly under rs:data. The file counts as finished only after close(); if an error ends the
 * work earlier, the destructor removes what was written.
 */
#include "xml_rowset_writer.h"

#include "ado/ado_error.h"
#include "ado/xml_rowset_names.h"
#include "ado/xml_rowset_text.h"
#include "row_store.h"
#include "xml_rowset_types.h"
#include "xml_value_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ado {

using automation::Variant;

namespace {

// The attribute name of each field in the rows (see rowsetAttributeNames).
std::vector<std::string> attributeNames(const std::vector<FieldInfo>& fields) {
    std::vector<std::string> names;
    for (const FieldInfo& field : fields) names.push_back(field.name);
    return rowsetAttributeNames(names);
}

void appendFieldDeclaration(std::string& out, const FieldInfo& field, const std::string& xmlName, std::size_t number) {
    // The flags are passed along because they can make rs:dbtype unnecessary: a fixed adWChar
    // needs only "string".
    auto words = xmlTypeWords(field.type, field.isFixed(), field.isLong());
    if (!words)
        raiseRecordsetError(
            error::adErrFeatureNotAvailable,
            "Field '" + field.name + "' of type " + std::to_string(field.type) + " cannot be saved as XML.");
    appendAttributeTypeStart(out, xmlName, number, field.name);
    auto appendFlag = [&](std::int32_t attribute, const char* name) {
        if (field.attributes & attribute) out += std::string(" ") + name + "='true'";
    };
    appendFlag(adFldIsNullable, "rs:nullable");
    appendFlag(adFldUpdatable, "rs:write");
    appendFlag(adFldUnknownUpdatable, "rs:writeunknown");
    appendFlag(adFldMayDefer, "rs:maydefer");
    appendFlag(adFldRowID, "rs:rowid");
    appendFlag(adFldRowVersion, "rs:rowver");
    appendFlag(adFldKeyColumn, "rs:keycolumn");
    if (!field.baseTable.empty()) appendDeclarationAttribute(out, "rs:basetable", field.baseTable);
    if (!field.baseColumn.empty()) appendDeclarationAttribute(out, "rs:basecolumn", field.baseColumn);
    out += ">\r\n     <s:datatype dt:type='";
    out += words->dtType;
    out += "'";
    if (words->dbType) out += std::string(" rs:dbtype='") + words->dbType + "'";
    out += " dt:maxLength='" + std::to_string(field.definedSize) + "'";
    // Zero scale and precision are left out, since the reader takes a missing one as 0.
    if (field.numericScale) out += " rs:scale='" + std::to_string(field.numericScale) + "'";
    if (field.precision) out += " rs:precision='" + std::to_string(field.precision) + "'";
    appendFlag(adFldFixed, "rs:fixedlength");
    appendFlag(adFldLong, "rs:long");
    // The reader assumes true when this is absent, so only the false case is written.
    if (!(field.attributes & adFldMayBeNull)) out += " rs:maybenull='false'";
    out += "/>\r\n  </s:AttributeType>\r\n";
}

// valueOf(i): the value of field i.
template <typename ValueOf>
void appendRow(std::string& out, const char* indent, const std::vector<FieldInfo>& fields,
               const std::vector<std::string>& names, ValueOf&& valueOf) {
    out += indent;
    out += "<z:row";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // decltype(auto) keeps a reference where valueOf returns one and holds the value itself
        // where it returns a new one, so stored rows are not copied and computed values live for
        // one turn of the loop.
        decltype(auto) value = valueOf(i);
        // A missing attribute is how the format says Null. Empty is left out the same way and
        // therefore reads back as Null.
        if (value.isNull() || value.isEmpty()) continue;
        appendRowAttribute(out, names[i], xmlValueText(fields[i], value));
    }
    out += "/>\r\n";
}

void appendRow(std::string& out, const char* indent, const std::vector<FieldInfo>& fields,
               const std::vector<std::string>& names, const std::vector<Variant>& values) {
    // The return type is spelled out because a lambda would otherwise return a copy of each value.
    appendRow(out, indent, fields, names, [&](std::size_t i) -> const Variant& { return values[i]; });
}

// Gives nullptr for a row without a pending change, which is written directly under rs:data.
const char* groupOf(RecordStatus status) {
    switch (status) {
    case adRecNew: return "rs:insert";
    case adRecModified: return "rs:update";
    case adRecDeleted: return "rs:delete";
    default: return nullptr;
    }
}

// The document goes to the file in pieces of about this size, so that its text is never
// held whole.
constexpr std::size_t kFlushSize = 1 << 16;

// Owns the new file and the text waiting to go into it. Callers append to text(), call
// flushIfFull() between rows and finish with close().
class RowsetFile {
public:
    explicit RowsetFile(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wbx"), &std::fclose) {
        // "x": never replace an existing file, and learn of one without a race.
        if (!file_) {
            if (errno == EEXIST) raiseRecordsetError(error::fileAlreadyExists, "File " + path);
            raiseRecordsetError(error::adErrOpeningFile, "File " + path + ": " + std::strerror(errno));
        }
    }
    ~RowsetFile() {
        // file_ is still set only when close() was not reached, as when a value raised. The file
        // is closed before it is removed because Windows does not delete a file that is open this
        // way.
        if (file_) {
            file_.reset();
            std::remove(path_.c_str());
        }
    }
    RowsetFile(const RowsetFile&) = delete;
    RowsetFile& operator=(const RowsetFile&) = delete;

    std::string& text() { return text_; }
    // Checked after a whole row, so the buffer can exceed kFlushSize by the length of one row.
    void flushIfFull() {
        if (text_.size() >= kFlushSize) flush();
    }
    void close() {
        flush();
        // release() takes the handle from the destructor, which then neither closes nor removes
        // the file. fclose writes out what the C library still buffers, so its failure counts as a
        // failed write too.
        const bool closed = std::fclose(file_.release()) == 0;
        if (!closed || !written_) {
            std::remove(path_.c_str());
            raiseRecordsetError(error::adErrOpeningFile, "File " + path_ + " could not be written completely.");
        }
    }

private:
    void flush() {
        // After one failed write the && skips all later ones. The failure is remembered and raised
        // by close().
        written_ = written_ && std::fwrite(text_.data(), 1, text_.size(), file_.get()) == text_.size();
        text_.clear();
    }

    std::string path_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::string text_;
    bool written_ = true;
};

}  // namespace

void writeXmlRowset(const std::string& path, const std::vector<FieldInfo>& fields,
                    const std::vector<const Row*>& rows) {
    const std::vector<std::string> names = attributeNames(fields);
    std::string head(kRowsetHead);
    // A field type that cannot be saved raises here, before the file is created. Field numbers
    // start at 1.
    for (std::size_t i = 0; i < fields.size(); ++i) appendFieldDeclaration(head, fields[i], names[i], i + 1);
    head += kRowsetSchemaEnd;
    RowsetFile file(path);
    std::string& out = file.text();
    out = std::move(head);
    const char* openGroup = nullptr;  // rs:insert or rs:delete rows are grouped while they follow each other
    for (const Row* row : rows) {
        const char* group = groupOf(row->status);
        // The group names are compared as pointers, which works because groupOf returns each from
        // a single place. For the statuses new, new, deleted, unmodified, one rs:insert holds two
        // rows, rs:delete opens after it closes, and the plain row closes rs:delete.
        if (openGroup && (group != openGroup || row->status == adRecModified)) {
            out += std::string("\t</") + openGroup + ">\r\n";
            openGroup = nullptr;
        }
        // Each modified row gets its own rs:update with the old values first, so it never becomes
        // the open group.
        if (row->status == adRecModified) {
            out += "\t<rs:update>\r\n\t\t<rs:original>\r\n";
            appendRow(out, "\t\t\t", fields, names, row->originalValues());
            out += "\t\t</rs:original>\r\n";
            appendRow(out, "\t\t", fields, names, row->values());
            out += "\t</rs:update>\r\n";
        } else {
            if (group && !openGroup) {
                out += std::string("\t<") + group + ">\r\n";
                openGroup = group;
            }
            const char* indent = group ? "\t\t" : "\t";
            // A deleted row is saved with its original values.
            if (row->isDeleted()) appendRow(out, indent, fields, names, row->originalValues());
            // A row read from the database gives its values one by one, without keeping them.
            else
                appendRow(out, indent, fields, names, [row](std::size_t i) { return row->value(i); });
        }
        file.flushIfFull();
    }
    // The last group has no following row to close it.
    if (openGroup) out += std::string("\t</") + openGroup + ">\r\n";
    out += kRowsetDataEnd;
    file.close();
}

}  // namespace ado
