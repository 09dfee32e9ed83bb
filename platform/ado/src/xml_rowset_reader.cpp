/*
 * Turns a persisted XML rowset into fields and rows. The file is parsed in place, its schema
 * becomes the field list, and the children of rs:data become rows. Plain rows keep only a pointer
 * to their XML node and convert their values on demand, while inserted, deleted and updated rows
 * are converted during the read. XmlRowSource owns the bytes, the parsed tree and the field list,
 * and the store shares ownership of it at the end so that those pointers stay valid. The order is
 * fixed: parse, then set the fields, then read rows, because converting a row needs the fields.
 */
#include "xml_rowset_reader.h"

#include "ado/ado_error.h"
#include "row_store.h"
#include "xml_rowset_types.h"
#include "xml_value_text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace ado {

using automation::Variant;

namespace {

[[noreturn]] void raiseInvalid(const std::string& path, const std::string& why) {
    raiseRecordsetError(error::invalidPersistedFile, "File " + path + ": " + why);
}

// The buffer is one char longer than size and is not zero-terminated, so its users must go by
// size.
struct FileContent {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

FileContent readWholeFile(const std::string& path) {
    // Opening at the end lets tellg give the file's size; the seek back to 0 must come before the
    // read.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) raiseRecordsetError(error::adErrOpeningFile, "File " + path + " cannot be read.");
    FileContent content;
    content.size = static_cast<std::size_t>(file.tellg());
    content.bytes = std::make_unique_for_overwrite<char[]>(content.size + 1);
    file.seekg(0);
    if (!file.read(content.bytes.get(), static_cast<std::streamsize>(content.size)))
        raiseRecordsetError(error::adErrOpeningFile, "File " + path + " cannot be read.");
    return content;
}

int lineAt(const std::string& path, std::ptrdiff_t offset) {
    FileContent content = readWholeFile(path);
    const char* begin = content.bytes.get();
    const char* end = begin + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(content.size));
    return 1 + static_cast<int>(std::count(begin, end, '\n'));
}

// The s:datatype element is asked first and the s:AttributeType around it second, as a flag may
// stand on either. An attribute that is present decides alone: a value other than "true" or "1" is
// false, even where the default is true.
bool flag(const pugi::xml_node& type, const pugi::xml_node& datatype, const char* name, bool byDefault) {
    pugi::xml_attribute attribute = datatype.attribute(name);
    if (!attribute) attribute = type.attribute(name);
    if (!attribute) return byDefault;
    return std::strcmp(attribute.value(), "true") == 0 || std::strcmp(attribute.value(), "1") == 0;
}

const char* text(const pugi::xml_node& type, const pugi::xml_node& datatype, const char* name) {
    pugi::xml_attribute attribute = datatype.attribute(name);
    if (!attribute) attribute = type.attribute(name);
    return attribute.value();  // "" when missing
}

// A missing or empty value gives the default. The whole text must be a number: "12x" stops at the
// x and raises. strtoll limits a number too large for 64 bits to the nearest end of the range, and
// the callers then clamp it to the field's own type.
std::int64_t number(const std::string& path, const std::string& field, const char* name, const char* value,
                    std::int64_t byDefault) {
    if (!*value) return byDefault;
    char* end = nullptr;
    long long parsed = std::strtoll(value, &end, 10);
    if (*end != '\0') raiseInvalid(path, "field '" + field + "' has the " + name + " '" + value + "'.");
    return parsed;
}

// One field of the schema and the attribute name that its values carry in the rows.
struct SchemaField {
    FieldInfo info;
    std::string xmlName;
};

SchemaField readField(const std::string& path, const pugi::xml_node& type) {
    pugi::xml_node datatype = type.child("s:datatype");
    SchemaField field;
    field.xmlName = type.attribute("name").value();
    if (!type.attribute("name")) raiseInvalid(path, "an s:AttributeType has no name.");
    const char* realName = type.attribute("rs:name").value();
    // rs:name is present when the field's real name differs from the attribute name used in the
    // rows; without it the two are the same.
    field.info.name = *realName ? realName : field.xmlName;
    FieldInfo& info = field.info;
    bool fixed = flag(type, datatype, "rs:fixedlength", false);
    bool isLong = flag(type, datatype, "rs:long", false);
    std::string word = text(type, datatype, "dt:type");
    // A field without a dt:type is read as text.
    if (word.empty()) word = "string";
    auto dataType = dataTypeFromXml(word, text(type, datatype, "rs:dbtype"), fixed, isLong);
    if (!dataType) raiseInvalid(path, "field '" + info.name + "' has the unknown dt:type '" + word + "'.");
    info.type = *dataType;
    // Without a dt:maxLength the type's natural size applies. A length beyond 32 bits is cut, so
    // 4294967295 becomes 2147483647.
    std::int64_t size =
        number(path, info.name, "dt:maxLength", text(type, datatype, "dt:maxLength"), naturalSizeOf(info.type));
    info.definedSize = static_cast<std::int32_t>(std::clamp<std::int64_t>(size, 0, INT32_MAX));
    info.precision = static_cast<std::uint8_t>(std::clamp<std::int64_t>(
        number(path, info.name, "rs:precision", text(type, datatype, "rs:precision"), 0), 0, 255));
    info.numericScale = static_cast<std::uint8_t>(
        std::clamp<std::int64_t>(number(path, info.name, "rs:scale", text(type, datatype, "rs:scale"), 0), 0, 255));
    struct Flag {
        const char* name;
        bool byDefault;
        std::int32_t attribute;
    };
    // rs:maybenull is the one flag that is true when absent, so a file has to say 'false' to clear
    // it. The writer relies on the same default and writes it only then.
    static constexpr Flag flags[] = {
        {"rs:maydefer", false, adFldMayDefer},
        {"rs:write", false, adFldUpdatable},
        {"rs:writeunknown", false, adFldUnknownUpdatable},
        {"rs:fixedlength", false, adFldFixed},
        {"rs:nullable", false, adFldIsNullable},
        {"rs:maybenull", true, adFldMayBeNull},
        {"rs:long", false, adFldLong},
        {"rs:rowid", false, adFldRowID},
        {"rs:rowver", false, adFldRowVersion},
        {"rs:keycolumn", false, adFldKeyColumn},
    };
    for (const Flag& f : flags)
        if (flag(type, datatype, f.name, f.byDefault)) info.attributes |= f.attribute;
    info.baseTable = text(type, datatype, "rs:basetable");
    info.baseColumn = text(type, datatype, "rs:basecolumn");
    return field;
}

// The fields keep the order of their s:AttributeType elements; rs:number is not consulted. That
// order gives the index of each value in a row.
std::vector<SchemaField> readSchema(const std::string& path, const pugi::xml_node& root) {
    pugi::xml_node elementType = root.child("s:Schema").child("s:ElementType");
    if (!elementType) raiseInvalid(path, "the schema (s:Schema with s:ElementType) is missing.");
    std::vector<SchemaField> fields;
    for (pugi::xml_node type : elementType.children("s:AttributeType")) fields.push_back(readField(path, type));
    if (fields.empty()) raiseInvalid(path, "the schema declares no fields.");
    return fields;
}

// Compares real names and types position by position, and the number of fields. Sizes, flags and
// base columns may differ between the documents of one file.
bool sameFields(const std::vector<SchemaField>& a, const std::vector<SchemaField>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SchemaField& x, const SchemaField& y) {
        return x.info.name == y.info.name && x.info.type == y.info.type;
    });
}

// The parsed file, kept while rows still read their values from it.
class XmlRowSource : public LazyRowSource {
public:
    XmlRowSource(std::string path, FileContent content) : path_(std::move(path)), content_(std::move(content)) {}

    // The encoding is given as UTF-8, so pugixml neither guesses it nor converts the bytes. It
    // writes into content_ while parsing, so the buffer cannot be parsed a second time.
    pugi::xml_parse_result parse() {
        return document_.load_buffer_inplace(content_.bytes.get(), content_.size, pugi::parse_default,
                                             pugi::encoding_utf8);
    }
    const pugi::xml_document& document() const { return document_; }
    const std::string& path() const { return path_; }

    // Call it once, before any row is read, since it adds to byName_ and copyOf_ without clearing
    // them. For fields whose attribute names are a, b, a, byName_ holds a=0 and b=1, and copyOf_
    // becomes -1, -1, 0.
    void setFields(std::vector<SchemaField> fields) {
        fields_ = std::move(fields);
        for (std::size_t i = 0; i < fields_.size(); ++i)
            byName_.emplace(fields_[i].xmlName, i);  // the first of a name wins
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            std::size_t first = byName_.at(fields_[i].xmlName);
            copyOf_.push_back(first == i ? -1 : static_cast<int>(first));
        }
    }
    const std::vector<SchemaField>& fields() const { return fields_; }

    // lazyItem is the node pointer that RowReader::addLazy stored; it is wrapped in a node again
    // here. The row's bookmark serves as the row number in an error.
    std::vector<Variant> valuesOf(const Row& row) const override {
        return values(pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(row.lazyItem))),
                      row.bookmark);
    }

    // Reads a row's values; raises naming the file, the row and the field for a bad value.
    std::vector<Variant> values(const pugi::xml_node& row, std::size_t rowNumber) const {
        // The writer leaves out the attributes of missing values, so each field starts as Null and
        // stays so unless the row names it.
        std::vector<Variant> result(fields_.size(), Variant::null());
        forEachValue(row, [&](std::size_t index, const char* text) {
            auto converted = valueFromXmlText(fields_[index].info, text);
            if (!converted) raiseBadValue(rowNumber, index, text);
            result[index] = std::move(*converted);
        });
        // Runs after all attributes are converted. copyOf_ points to the first field of that name,
        // which is never itself a copy, so one pass is enough.
        for (std::size_t i = 0; i < copyOf_.size(); ++i)
            if (copyOf_[i] >= 0) result[i] = result[static_cast<std::size_t>(copyOf_[i])];
        return result;
    }

private:
    template <typename Action>
    void forEachValue(const pugi::xml_node& row, Action&& action) const {
        // Attributes usually come in field order, so the next field is tried before the map is
        // searched. With fields a, b, c and a row holding a and c, a matches at 0, c fails against
        // b, is looked up as 2, and the expected index becomes 3.
        std::size_t expected = 0;
        for (pugi::xml_attribute attribute : row.attributes()) {
            std::size_t index = expected < fields_.size() && fields_[expected].xmlName == attribute.name()
                                    ? expected
                                    : lookup(attribute.name());
            if (index == npos) continue;  // an attribute of no field
            action(index, attribute.value());
            expected = index + 1;
        }
    }

    std::size_t lookup(const char* name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? npos : it->second;
    }

    [[noreturn]] void raiseBadValue(std::size_t rowNumber, std::size_t field, const char* text) const {
        raiseInvalid(path_, "row " + std::to_string(rowNumber) + ", field '" + fields_[field].info.name + "': '" +
                                text + "' is not a value of its type.");
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::string path_;
    FileContent content_;  // parsed in place: the document's texts point into it
    pugi::xml_document document_;
    std::vector<SchemaField> fields_;
    std::unordered_map<std::string, std::size_t> byName_;
    std::vector<int> copyOf_;  // a field named like an earlier one takes that one's value
};

// Adds the rows of one rs:data element to the store, giving each the status of the element that
// holds it. Rows of a later document follow those already there.
class RowReader {
public:
    RowReader(const XmlRowSource& source, RowStore& store) : source_(source), store_(store) {}

    void readData(const pugi::xml_node& data) {
        // Children with other names are passed over, and a missing rs:data has no children and so
        // adds no rows.
        for (pugi::xml_node child : data.children()) {
            const char* name = child.name();
            if (std::strcmp(name, "z:row") == 0) {
                addLazy(child);
            } else if (std::strcmp(name, "rs:insert") == 0) {
                for (pugi::xml_node row : child.children("z:row")) add(row, adRecNew);
            } else if (std::strcmp(name, "rs:delete") == 0) {
                for (pugi::xml_node row : child.children("z:row")) add(row, adRecDeleted);
            } else if (std::strcmp(name, "rs:update") == 0) {
                readUpdate(child);
            }
        }
    }

private:
    // A plain row reads its values when they are first used (a bad one raises then).
    void addLazy(const pugi::xml_node& node) {
        Row& row = store_.newRow(adRecUnmodified);
        // The row holds a plain pointer to the source and does not keep it alive; the shared
        // pointer in the store does that.
        row.lazySource = &source_;
        row.lazyItem = node.internal_object();
    }

    Row& add(const pugi::xml_node& node, RecordStatus status) {
        // The values are converted before the row is created, so a bad value raises without
        // leaving an empty row behind.
        std::vector<Variant> values = source_.values(node, store_.nextBookmark);
        Row& row = store_.newRow(status);
        row.setValues(std::move(values));
        return row;
    }

    void readUpdate(const pugi::xml_node& update) {
        // child() looks at direct children only, so the row inside rs:original is never taken for
        // the current one.
        pugi::xml_node original = update.child("rs:original").child("z:row");
        pugi::xml_node current = update.child("z:row");
        if (!original || !current) raiseInvalid(source_.path(), "an rs:update lacks its original or its current row.");
        // The old values are read first, while nextBookmark still is the number of the row about
        // to be added; both halves of the update then report the same row.
        auto before = std::make_unique<std::vector<Variant>>(source_.values(original, store_.nextBookmark));
        add(current, adRecModified).original = std::move(before);
    }

    const XmlRowSource& source_;
    RowStore& store_;
};

}  // namespace

void readXmlRowset(const std::string& path, RowStore& store) {
    auto source = std::make_shared<XmlRowSource>(path, readWholeFile(path));
    pugi::xml_parse_result parsed = source->parse();
    if (!parsed)
        raiseInvalid(
            path, std::string(parsed.description()) + " at line " + std::to_string(lineAt(path, parsed.offset)) + ".");
    bool first = true;
    // pugixml accepts several top-level elements in one buffer, which is how the documents of one
    // file are all reached. The first sets the fields, and later ones must agree with it before
    // their rows are read.
    for (pugi::xml_node root : source->document().children("xml")) {
        std::vector<SchemaField> schema = readSchema(path, root);
        if (first) {
            source->setFields(std::move(schema));
            first = false;
        } else if (!sameFields(source->fields(), schema)) {
            raiseInvalid(path, "its documents declare different fields.");
        }
        RowReader(*source, store).readData(root.child("rs:data"));
    }
    // Well-formed XML without an <xml> element at the top ends here, and so does a file whose top
    // element has another name.
    if (first) raiseInvalid(path, "it holds no <xml> rowset document.");
    for (const SchemaField& field : source->fields()) store.fields.push_back(field.info);
    // This comes last because the loops above still use source, and a moved-from pointer would be
    // null.
    store.lazySource = std::move(source);
}

}  // namespace ado
