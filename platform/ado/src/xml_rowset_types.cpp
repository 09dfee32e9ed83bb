/*
 * Maps ADO data types to the words of the XML format and back. plainType tells what a dt:type word
 * and the two flags mean alone, and both directions rest on it: writing adds an rs:dbtype word
 * only where the plain meaning is another type, and reading lets rs:dbtype refine the plain
 * meaning.
 */
#include "xml_rowset_types.h"

#include <array>

namespace ado {

namespace {

struct TypeEntry {
    DataType type;
    const char* dtType;
    const char* dbType;  // this system's refinement word for the type
};

// A type without an entry here cannot be saved. Several types share a dt:type word, so the pair of
// both words has to stay unique for a type to be read back.
constexpr std::array<TypeEntry, 30> kTypes{{
    {adSmallInt, "i2", "smallint"},
    {adInteger, "int", "integer"},
    {adSingle, "r4", "single"},
    {adDouble, "float", "double"},
    {adCurrency, "number", "currency"},
    {adDate, "dateTime", "variantdate"},
    {adBSTR, "string", "bstr"},
    {adBoolean, "boolean", "bool"},
    {adDecimal, "number", "decimal"},
    {adTinyInt, "i1", "tinyint"},
    {adUnsignedTinyInt, "ui1", "utinyint"},
    {adUnsignedSmallInt, "ui2", "usmallint"},
    {adUnsignedInt, "ui4", "uinteger"},
    {adBigInt, "i8", "bigint"},
    {adUnsignedBigInt, "ui8", "ubigint"},
    {adGUID, "uuid", "guid"},
    {adBinary, "bin.hex", "binary"},
    {adChar, "string", "char"},
    {adWChar, "string", "wchar"},
    {adNumeric, "number", "numeric"},
    {adDBDate, "date", "dbdate"},
    {adDBTime, "time", "dbtime"},
    {adDBTimeStamp, "dateTime", "timestamp"},
    {adVarNumeric, "number", "varnumeric"},
    {adVarChar, "string", "varchar"},
    {adLongVarChar, "string", "longvarchar"},
    {adVarWChar, "string", "varwchar"},
    {adLongVarWChar, "string", "longvarwchar"},
    {adVarBinary, "bin.hex", "varbinary"},
    {adLongVarBinary, "bin.hex", "longvarbinary"},
}};

// The type a dt:type word names with the given flags, without rs:dbtype.
std::optional<DataType> plainType(std::string_view word, bool fixed, bool isLong) {
    // The long flag wins over the fixed one when both are set.
    if (word == "string") return isLong ? adLongVarWChar : (fixed ? adWChar : adVarWChar);
    if (word == "bin.hex") return isLong ? adLongVarBinary : (fixed ? adBinary : adVarBinary);
    struct Word {
        std::string_view word;
        DataType type;
    };
    // int and i4 name the same type, as do float and r8. The words are matched with their case, so
    // "datetime" is unknown.
    static constexpr Word words[] = {
        {"uuid", adGUID},           {"boolean", adBoolean},    {"i1", adTinyInt},
        {"ui1", adUnsignedTinyInt}, {"i2", adSmallInt},        {"ui2", adUnsignedSmallInt},
        {"int", adInteger},         {"i4", adInteger},         {"ui4", adUnsignedInt},
        {"i8", adBigInt},           {"ui8", adUnsignedBigInt}, {"r4", adSingle},
        {"float", adDouble},        {"r8", adDouble},          {"number", adNumeric},
        {"date", adDBDate},         {"time", adDBTime},        {"dateTime", adDBTimeStamp},
    };
    for (const Word& entry : words)
        if (entry.word == word) return entry.type;
    return std::nullopt;
}

}  // namespace

std::optional<XmlTypeWords> xmlTypeWords(DataType type, bool fixed, bool isLong) {
    for (const TypeEntry& entry : kTypes) {
        if (entry.type != type) continue;
        // Checks what a reader would make of the word alone. adInteger comes back from "int" and
        // needs no more, but adCurrency is written as "number", which alone means adNumeric, so
        // "currency" is added.
        bool plain = plainType(entry.dtType, fixed, isLong) == type;
        return XmlTypeWords{entry.dtType, plain ? nullptr : entry.dbType};
    }
    return std::nullopt;
}

std::optional<DataType> dataTypeFromXml(std::string_view dtType, std::string_view dbType, bool fixed, bool isLong) {
    std::optional<DataType> plain = plainType(dtType, fixed, isLong);
    if (!plain) return std::nullopt;
    if (dbType.empty()) return plain;
    // ADO's own word for 8-bit texts.
    if (dbType == "str" && dtType == "string") return isLong ? adLongVarChar : (fixed ? adChar : adVarChar);
    // Both words must match: "currency" refines "number", but beside "string" it finds no entry
    // and the plain type stands.
    for (const TypeEntry& entry : kTypes)
        if (dbType == entry.dbType && dtType == entry.dtType) return entry.type;
    return plain;
}

}  // namespace ado
