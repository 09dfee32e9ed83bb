#pragma once
// DAO's field types and parameter directions: their words, the ADO column types of the
// recordsets that JetDB hands out, and the DAO type of a desktop-database column.

#include "ado/data_type.h"
#include "jet/dao_types.h"

#include <cstdint>
#include <string>

namespace tarnwick {

using jet::DaoType;
using enum jet::DaoType;

// The error that DaoTypeToAdoType raises for a type without an ADO column type.
inline constexpr std::int32_t kUnknownDaoTypeError = 32764;

// "Boolean", "Byte", ... "TimeStamp"; "Unknown Type" for 0; "" for any other value.
std::string DaoTypeName(int daoType);
// The ADO column type of a field of that DAO type; raises error 32764 "Unknown data type."
// for a type without one.
ado::DataType DaoTypeToAdoType(int daoType);
// "Input", "Output", "InputOutput", "ReturnValue" for 1 to 4; "" for any other value.
std::string DirectionName(int direction);

// The word of a query definition's type: "Select", "Prepare", ... "Action"; "" for a type
// without one.
std::string QueryTypeName(int queryType);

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
