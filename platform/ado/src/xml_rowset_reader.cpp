#include "xml_rowset_reader.h"

#include "ado/ado_error.h"
#include "row_store.h"
#include "xml_rowset_types.h"
#include "xml_value_text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace ado {

using automation::Variant;

namespace {

[[noreturn]] void raiseInvalid(const std::string& path, const std::string& why) {
    raiseRecordsetError(error::invalidPersistedFile, "File " + path + ": " + why);
}

std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) raiseRecordsetError(error::adErrOpeningFile, "File " + path + " cannot be read.");
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) raiseRecordsetError(error::adErrOpeningFile, "File " + path + " cannot be read.");
    return content;
}

int lineAt(const std::string& path, std::ptrdiff_t offset) {
    std::string content = readWholeFile(path);
    auto end = content.begin() + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(content.size()));
    return 1 + static_cast<int>(std::count(content.begin(), end, '\n'));
}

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

std::int64_t number(const std::string& path, const std::string& field, const char* name, const char* value, std::int64_t byDefault) {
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
    field.info.name = *realName ? realName : field.xmlName;
    FieldInfo& info = field.info;
    bool fixed = flag(type, datatype, "rs:fixedlength", false);
    bool isLong = flag(type, datatype, "rs:long", false);
    std::string word = text(type, datatype, "dt:type");
    if (word.empty()) word = "string";
    auto dataType = dataTypeFromXml(word, text(type, datatype, "rs:dbtype"), fixed, isLong);
    if (!dataType) raiseInvalid(path, "field '" + info.name + "' has the unknown dt:type '" + word + "'.");
    info.type = *dataType;
    std::int64_t size = number(path, info.name, "dt:maxLength", text(type, datatype, "dt:maxLength"), naturalSizeOf(info.type));
    info.definedSize = static_cast<std::int32_t>(std::clamp<std::int64_t>(size, 0, INT32_MAX));
    info.precision = static_cast<std::uint8_t>(std::clamp<std::int64_t>(number(path, info.name, "rs:precision", text(type, datatype, "rs:precision"), 0), 0, 255));
    info.numericScale = static_cast<std::uint8_t>(std::clamp<std::int64_t>(number(path, info.name, "rs:scale", text(type, datatype, "rs:scale"), 0), 0, 255));
    struct Flag {
        const char* name;
        bool byDefault;
        std::int32_t attribute;
    };
    static constexpr Flag flags[] = {
        {"rs:maydefer", false, adFldMayDefer},  {"rs:write", false, adFldUpdatable},
        {"rs:writeunknown", false, adFldUnknownUpdatable}, {"rs:fixedlength", false, adFldFixed},
        {"rs:nullable", false, adFldIsNullable}, {"rs:maybenull", true, adFldMayBeNull},
        {"rs:long", false, adFldLong},           {"rs:rowid", false, adFldRowID},
        {"rs:rowver", false, adFldRowVersion},   {"rs:keycolumn", false, adFldKeyColumn},
    };
    for (const Flag& f : flags)
        if (flag(type, datatype, f.name, f.byDefault)) info.attributes |= f.attribute;
    info.baseTable = text(type, datatype, "rs:basetable");
    info.baseColumn = text(type, datatype, "rs:basecolumn");
    return field;
}

std::vector<SchemaField> readSchema(const std::string& path, const pugi::xml_node& root) {
    pugi::xml_node elementType = root.child("s:Schema").child("s:ElementType");
    if (!elementType) raiseInvalid(path, "the schema (s:Schema with s:ElementType) is missing.");
    std::vector<SchemaField> fields;
    for (pugi::xml_node type : elementType.children("s:AttributeType")) fields.push_back(readField(path, type));
    if (fields.empty()) raiseInvalid(path, "the schema declares no fields.");
    return fields;
}

bool sameFields(const std::vector<SchemaField>& a, const std::vector<SchemaField>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SchemaField& x, const SchemaField& y) {
        return x.info.name == y.info.name && x.info.type == y.info.type;
    });
}

class RowReader {
public:
    RowReader(const std::string& path, const std::vector<SchemaField>& fields, RowStore& store)
        : path_(path), fields_(fields), store_(store) {
        for (std::size_t i = 0; i < fields.size(); ++i) byName_.emplace(fields[i].xmlName, i);  // the first of a name wins
        for (std::size_t i = 0; i < fields.size(); ++i)
            copyOf_.push_back(byName_.at(fields[i].xmlName) == i ? -1 : static_cast<int>(byName_.at(fields[i].xmlName)));
    }

    void readData(const pugi::xml_node& data) {
        for (pugi::xml_node child : data.children()) {
            const char* name = child.name();
            if (std::strcmp(name, "z:row") == 0) {
                add(values(child), adRecUnmodified);
            } else if (std::strcmp(name, "rs:insert") == 0) {
                for (pugi::xml_node row : child.children("z:row")) add(values(row), adRecNew);
            } else if (std::strcmp(name, "rs:delete") == 0) {
                for (pugi::xml_node row : child.children("z:row")) add(values(row), adRecDeleted);
            } else if (std::strcmp(name, "rs:update") == 0) {
                readUpdate(child);
            }
        }
    }

private:
    void readUpdate(const pugi::xml_node& update) {
        pugi::xml_node original = update.child("rs:original").child("z:row");
        pugi::xml_node current = update.child("z:row");
        if (!original || !current) raiseInvalid(path_, "an rs:update lacks its original or its current row.");
        std::vector<Variant> before = values(original);
        Row& row = add(values(current), adRecModified);
        row.original = std::make_unique<std::vector<Variant>>(std::move(before));
    }

    Row& add(std::vector<Variant> rowValues, RecordStatus status) {
        auto row = std::make_unique<Row>();
        row->values = std::move(rowValues);
        row->status = status;
        row->bookmark = store_.nextBookmark++;
        store_.rows.push_back(std::move(row));
        return *store_.rows.back();
    }

    std::vector<Variant> values(const pugi::xml_node& row) {
        ++rowNumber_;
        std::vector<Variant> result(fields_.size(), Variant::null());
        std::size_t expected = 0;
        for (pugi::xml_attribute attribute : row.attributes()) {
            std::size_t index = expected < fields_.size() && fields_[expected].xmlName == attribute.name()
                                    ? expected
                                    : lookup(attribute.name());
            if (index == npos) continue;  // an attribute of no field
            result[index] = convert(fields_[index].info, attribute.value());
            expected = index + 1;
        }
        for (std::size_t i = 0; i < copyOf_.size(); ++i)
            if (copyOf_[i] >= 0) result[i] = result[static_cast<std::size_t>(copyOf_[i])];
        return result;
    }

    std::size_t lookup(const char* name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? npos : it->second;
    }

    Variant convert(const FieldInfo& field, const char* value) {
        auto converted = valueFromXmlText(field, value);
        if (!converted)
            raiseInvalid(path_, "row " + std::to_string(rowNumber_) + ", field '" + field.name + "': '" + value +
                                    "' is not a value of its type.");
        return std::move(*converted);
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    const std::string& path_;
    const std::vector<SchemaField>& fields_;
    RowStore& store_;
    std::unordered_map<std::string, std::size_t> byName_;
    std::vector<int> copyOf_;  // a field named like an earlier one takes that one's value
    std::size_t rowNumber_ = 0;
};

}  // namespace

void readXmlRowset(const std::string& path, RowStore& store) {
    std::string content = readWholeFile(path);
    pugi::xml_document document;
    pugi::xml_parse_result parsed =
        document.load_buffer_inplace(content.data(), content.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        raiseInvalid(path, std::string(parsed.description()) + " at line " + std::to_string(lineAt(path, parsed.offset)) + ".");
    std::vector<SchemaField> fields;
    for (pugi::xml_node root : document.children("xml")) {
        std::vector<SchemaField> schema = readSchema(path, root);
        if (fields.empty()) {
            fields = std::move(schema);
        } else if (!sameFields(fields, schema)) {
            raiseInvalid(path, "its documents declare different fields.");
        }
        RowReader(path, fields, store).readData(root.child("rs:data"));
    }
    if (fields.empty()) raiseInvalid(path, "it holds no <xml> rowset document.");
    for (SchemaField& field : fields) store.fields.push_back(std::move(field.info));
}

}  // namespace ado
