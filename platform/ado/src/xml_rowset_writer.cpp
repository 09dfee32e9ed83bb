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
    auto words = xmlTypeWords(field.type, field.isFixed(), field.isLong());
    if (!words)
        raiseRecordsetError(error::adErrFeatureNotAvailable,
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
    if (field.numericScale) out += " rs:scale='" + std::to_string(field.numericScale) + "'";
    if (field.precision) out += " rs:precision='" + std::to_string(field.precision) + "'";
    appendFlag(adFldFixed, "rs:fixedlength");
    appendFlag(adFldLong, "rs:long");
    if (!(field.attributes & adFldMayBeNull)) out += " rs:maybenull='false'";
    out += "/>\r\n  </s:AttributeType>\r\n";
}

void appendRow(std::string& out, const char* indent, const std::vector<FieldInfo>& fields,
               const std::vector<std::string>& names, const std::vector<Variant>& values) {
    out += indent;
    out += "<z:row";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (values[i].isNull() || values[i].isEmpty()) continue;
        appendRowAttribute(out, names[i], xmlValueText(fields[i], values[i]));
    }
    out += "/>\r\n";
}

const char* groupOf(RecordStatus status) {
    switch (status) {
    case adRecNew: return "rs:insert";
    case adRecModified: return "rs:update";
    case adRecDeleted: return "rs:delete";
    default: return nullptr;
    }
}

}  // namespace

std::string xmlRowsetText(const std::vector<FieldInfo>& fields, const std::vector<const Row*>& rows) {
    std::vector<std::string> names = attributeNames(fields);
    std::string out(kRowsetHead);
    for (std::size_t i = 0; i < fields.size(); ++i) appendFieldDeclaration(out, fields[i], names[i], i + 1);
    out += kRowsetSchemaEnd;
    const char* openGroup = nullptr;  // rs:insert or rs:delete rows are grouped while they follow each other
    for (const Row* row : rows) {
        const char* group = groupOf(row->status);
        if (openGroup && (group != openGroup || row->status == adRecModified)) {
            out += std::string("\t</") + openGroup + ">\r\n";
            openGroup = nullptr;
        }
        if (row->status == adRecModified) {
            out += "\t<rs:update>\r\n\t\t<rs:original>\r\n";
            appendRow(out, "\t\t\t", fields, names, row->originalValues());
            out += "\t\t</rs:original>\r\n";
            appendRow(out, "\t\t", fields, names, row->values());
            out += "\t</rs:update>\r\n";
            continue;
        }
        if (group && !openGroup) {
            out += std::string("\t<") + group + ">\r\n";
            openGroup = group;
        }
        appendRow(out, group ? "\t\t" : "\t", fields, names, row->isDeleted() ? row->originalValues() : row->values());
    }
    if (openGroup) out += std::string("\t</") + openGroup + ">\r\n";
    out += kRowsetDataEnd;
    return out;
}

void writeXmlRowset(const std::string& path, const std::vector<FieldInfo>& fields, const std::vector<const Row*>& rows) {
    std::string text = xmlRowsetText(fields, rows);
    // "x": never replace an existing file, and learn of one without a race.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wbx"), &std::fclose);
    if (!file) {
        if (errno == EEXIST) raiseRecordsetError(error::fileAlreadyExists, "File " + path);
        raiseRecordsetError(error::adErrOpeningFile, "File " + path + ": " + std::strerror(errno));
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    if (std::fclose(file.release()) != 0 || !written) {
        std::remove(path.c_str());
        raiseRecordsetError(error::adErrOpeningFile, "File " + path + " could not be written completely.");
    }
}

}  // namespace ado
