/*
 * Translates between the provider's column types, DAO's type numbers, their display words and
 * ADO's types. DaoFieldOf goes from provider to DAO: it picks the type from the provider's type
 * and the declared type's text, then derives the size from that type. The way back to ADO and the
 * type words share one table, but treat an unknown number differently: the word is empty, while
 * the ADO type raises an error.
 */
#include "core/catalogues/dao_types.h"

#include "automation/engine_error.h"
#include "automation/vb_text.h"

#include <array>
#include <utility>

namespace tarnwick {
namespace {

struct TypeRow {
    int type;
    const char* word;
    ado::DataType adoType;
};

// The array's length must match its rows: spare ones would be zero-filled, and type 0 would then
// be found here instead of being unknown. Several DAO types share an ADO type, as Integer and Long
// do, so the table cannot be read backwards.
constexpr std::array<TypeRow, 21> kTypes{{
    {dbBoolean, "Boolean", ado::adBoolean},
    {dbByte, "Byte", ado::adUnsignedTinyInt},
    {dbInteger, "Integer", ado::adInteger},
    {dbLong, "Long", ado::adInteger},
    {dbCurrency, "Currency", ado::adCurrency},
    {dbSingle, "Single", ado::adSingle},
    {dbDouble, "Double", ado::adDouble},
    {dbDate, "Date", ado::adDate},
    {dbBinary, "Binary", ado::adBinary},
    {dbText, "Text", ado::adVarChar},
    {dbLongBinary, "LongBinary", ado::adLongVarBinary},
    {dbMemo, "Memo", ado::adLongVarChar},
    {dbGUID, "GUID", ado::adGUID},
    {dbBigInt, "BigInt", ado::adBigInt},
    {dbVarBinary, "VarBinary", ado::adVarBinary},
    {dbChar, "Char", ado::adChar},
    {dbNumeric, "Numeric", ado::adNumeric},
    {dbDecimal, "Decimal", ado::adDecimal},
    {dbFloat, "Float", ado::adDouble},
    {dbTime, "Time", ado::adDBTime},
    {dbTimeStamp, "TimeStamp", ado::adDBTimeStamp},
}};

// The result points into the constant table and stays valid; null means an unknown type.
const TypeRow* rowOf(int daoType) {
    for (const TypeRow& row : kTypes)
        if (row.type == daoType) return &row;
    return nullptr;
}

constexpr std::int32_t kLongestText = 255;

// Case-sensitive, so the text must already be in capitals.
bool has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// A whole-number column narrowed by its declared type.
int wholeNumberType(const std::string& declared) {
    // The word may stand anywhere in the declaration: "UNSIGNED TINYINT" is a Byte, while a plain
    // "INTEGER" falls through to Long.
    if (has(declared, "TINYINT")) return dbByte;
    if (has(declared, "SMALLINT") || has(declared, "INT2")) return dbInteger;
    return dbLong;
}

// Sizes in bytes; 0 stands for types without a fixed size here, and Text gets its size in
// DaoFieldOf.
std::int32_t sizeOf(int daoType) {
    switch (daoType) {
    case dbBoolean:
    case dbByte: return 1;
    case dbInteger: return 2;
    case dbLong:
    case dbSingle: return 4;
    case dbCurrency:
    case dbDouble:
    case dbDate:
    case dbBigInt: return 8;
    case dbDecimal: return 16;
    default: return 0;
    }
}

int daoTypeOf(const ProviderColumn& column, const std::string& declared) {
    switch (column.type) {
    case ado::adBoolean: return dbBoolean;
    case ado::adInteger: return wholeNumberType(declared);
    case ado::adBigInt: return dbBigInt;
    case ado::adDouble: return dbDouble;
    // The provider's type is the same for both, so the declaration decides: "MONEY" gives
    // Currency, "DECIMAL(10,2)" gives Decimal.
    case ado::adNumeric: return has(declared, "MONEY") || has(declared, "CURRENCY") ? dbCurrency : dbDecimal;
    case ado::adDBTimeStamp: return dbDate;
    case ado::adLongVarBinary: return dbLongBinary;
    case ado::adLongVarWChar: return dbMemo;
    // Lengths 1 to 255 are Text; 256, or 0 for no stated length, is Memo.
    default: return column.definedSize > 0 && column.definedSize <= kLongestText ? dbText : dbMemo;
    }
}

}  // namespace

std::string DaoTypeName(int daoType) {
    if (daoType == 0) return "Unknown Type";
    const TypeRow* row = rowOf(daoType);
    return row ? row->word : "";
}

ado::DataType DaoTypeToAdoType(int daoType) {
    const TypeRow* row = rowOf(daoType);
    if (!row) throw automation::EngineError(kUnknownDaoTypeError, "ROderuv", "Unknown data type.");
    return row->adoType;
}

std::string DirectionName(int direction) {
    static const std::array<const char*, 4> kWords{"Input", "Output", "InputOutput", "ReturnValue"};
    // Directions count from 1, so 1 reads the first word; 0 and 5 give an empty text.
    return direction >= 1 && direction <= 4 ? kWords[static_cast<std::size_t>(direction - 1)] : "";
}

std::string QueryTypeName(int queryType) {
    static const std::array<std::pair<int, const char*>, 15> kWords{{
        {jet::dbQSelect, "Select"},
        {1, "Prepare"},
        {2, "Unprepare"},
        {jet::dbQCrosstab, "Crosstab"},
        {jet::dbQDelete, "Delete"},
        {jet::dbQUpdate, "Update"},
        {jet::dbQAppend, "Append"},
        {jet::dbQMakeTable, "MakeTable"},
        {jet::dbQDDL, "DDL"},
        {jet::dbQSQLPassThrough, "SQLPassThrough"},
        {jet::dbQSetOperation, "SetOperation"},
        {jet::dbQSPTBulk, "SPTBulk"},
        {jet::dbQCompound, "Compound"},
        {jet::dbQProcedure, "Procedure"},
        {jet::dbQAction, "Action"},
    }};
    // Codes are compared whole, not as flags, and one that is not listed gives an empty text.
    for (const auto& [type, word] : kWords)
        if (type == queryType) return word;
    return "";
}

DaoField DaoFieldOf(const std::string& name, const ProviderColumn& column, bool required) {
    // Declarations may be written in any case, so they are put in capitals for the searches.
    const int type = daoTypeOf(column, automation::UCase(column.declaredType));
    // A VARCHAR(50) column becomes Text of size 50; other types take their fixed size, whatever
    // length the provider states.
    return DaoField{name, type, type == dbText ? column.definedSize : sizeOf(type), required};
}

}  // namespace tarnwick
