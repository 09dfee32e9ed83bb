/*
 * Sorts ADO data types into families and gives the Variant kind and the byte size that go with a
 * type. The functions depend on the type alone and keep no state, so field and value code can call
 * them in any order.
 */
#include "ado/data_type.h"

namespace ado {

using automation::VarType;

bool isTextType(DataType type) {
    // The range covers adVarChar (200), adLongVarChar (201), adVarWChar (202) and adLongVarWChar
    // (203), which have consecutive values.
    return type == adBSTR || type == adChar || type == adWChar || (type >= adVarChar && type <= adLongVarWChar);
}

bool isBinaryType(DataType type) { return type == adBinary || type == adVarBinary || type == adLongVarBinary; }

bool isDateType(DataType type) {
    return type == adDate || type == adDBDate || type == adDBTime || type == adDBTimeStamp;
}

bool isLongType(DataType type) { return type == adLongVarChar || type == adLongVarWChar || type == adLongVarBinary; }

// Currency and decimals count as numbers; booleans and dates do not.
bool isNumberType(DataType type) {
    switch (type) {
    case adSmallInt:
    case adInteger:
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDecimal:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
    case adNumeric:
    case adVarNumeric: return true;
    default: return false;
    }
}

// Each integer type gets a kind wide enough for its range: adUnsignedSmallInt reaches 65535, past
// Integer's 32767, so it takes Long. adTinyInt is signed and cannot use the unsigned Byte.
VarType valueKindOf(DataType type) {
    switch (type) {
    case adSmallInt:
    case adTinyInt: return VarType::Integer;
    case adInteger:
    case adUnsignedSmallInt: return VarType::Long;
    case adUnsignedInt:
    case adBigInt: return VarType::LongLong;
    case adUnsignedTinyInt: return VarType::Byte;
    case adSingle: return VarType::Single;
    case adDouble: return VarType::Double;
    case adCurrency: return VarType::Currency;
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
    case adUnsignedBigInt: return VarType::Decimal;
    case adBoolean: return VarType::Boolean;
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp: return VarType::Date;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: return VarType::ByteArray;
    case adVariant:
    case adEmpty:
    case adUserDefined: return VarType::Empty;  // any kind
    // Text types and adGUID end here, as does a type not listed above.
    default: return VarType::String;
    }
}

// Zero means that the type fixes no size, as for texts and byte arrays; Fields::append then leaves
// the defined size at zero and Field::actualSize falls back to it.
std::int32_t naturalSizeOf(DataType type) {
    switch (type) {
    case adTinyInt:
    case adUnsignedTinyInt: return 1;
    case adSmallInt:
    case adUnsignedSmallInt:
    case adBoolean: return 2;
    case adInteger:
    case adUnsignedInt:
    case adSingle: return 4;
    case adDouble:
    case adCurrency:
    case adDate:
    case adBigInt:
    case adUnsignedBigInt: return 8;
    case adGUID: return 16;
    case adDecimal:
    case adNumeric:
    case adVarNumeric: return 19;
    case adDBDate:
    case adDBTime: return 6;
    case adDBTimeStamp: return 16;
    default: return 0;
    }
}

}  // namespace ado
