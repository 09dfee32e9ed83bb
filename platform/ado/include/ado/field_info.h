#pragma once
// The description of one field of a recordset, as a provider or a fabricated recordset gives it.

#include "ado/data_type.h"

#include <cstdint>
#include <string>

namespace ado {

struct FieldInfo {
    std::string name;
    DataType type = adVarWChar;
    std::int32_t definedSize = 0;
    std::uint8_t precision = 0;
    std::uint8_t numericScale = 0;
    std::int32_t attributes = 0;  // FieldAttribute flags
    // Where the values come from, for providers that send changes back (may stay empty).
    std::string baseCatalog;
    std::string baseSchema;
    std::string baseTable;
    std::string baseColumn;

    bool isLong() const { return (attributes & adFldLong) != 0; }
    bool isFixed() const { return (attributes & adFldFixed) != 0; }
    bool mayBeNull() const { return (attributes & (adFldMayBeNull | adFldIsNullable)) != 0; }
};

}  // namespace ado
