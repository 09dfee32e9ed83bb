#pragma once
// DAO's field types and parameter directions: their words, the ADO column types of the
// recordsets that JetDB hands out, and the DAO type of a desktop-database column.

#include "ado/data_type.h"

#include <cstdint>
#include <string>

namespace tarnwick {

enum DaoType : std::int16_t {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
    dbBigInt = 16,
    dbVarBinary = 17,
    dbChar = 18,
    dbNumeric = 19,
    dbDecimal = 20,
    dbFloat = 21,
    dbTime = 22,
    dbTimeStamp = 23,
};

// The error that DaoTypeToAdoType raises for a type without an ADO column type.
inline constexpr std::int32_t kUnknownDaoTypeError = 32764;

// "Boolean", "Byte", ... "TimeStamp"; "Unknown Type" for 0; "" for any other value.
std::string DaoTypeName(int daoType);
// The ADO column type of a field of that DAO type; raises error 32764 "Unknown data type."
// for a type without one.
ado::DataType DaoTypeToAdoType(int daoType);
// "Input", "Output", "InputOutput", "ReturnValue" for 1 to 4; "" for any other value.
std::string DirectionName(int direction);

// A field as DAO describes it.
struct DaoField {
    std::string Name;
    int Type = dbText;
    std::int32_t Size = 0;
    bool Required = false;
};

// What the desktop-database provider tells of a column: its ADO type and defined size, and
// the type as the table declares it ("" for an expression, or when the column's values did
// not fit that type and the provider gave it another).
struct ProviderColumn {
    ado::DataType type = ado::adVarWChar;
    std::int32_t definedSize = 0;
    std::string declaredType;
};

// The DAO type and Size of a column. The provider's type decides the kind; the declared type
// only narrows a whole number to Byte or Integer and an exact number to Currency, as DAO
// shows those columns. A text of up to 255 characters is Text of its size, a longer or
// unbounded one Memo.
DaoField DaoFieldOf(const std::string& name, const ProviderColumn& column, bool required);

}  // namespace tarnwick
