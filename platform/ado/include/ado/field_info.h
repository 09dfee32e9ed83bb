#pragma once
// The description of one field of a recordset, as a provider or a fabricated recordset gives it.

#include "ado/data_type.h"
#include "automation/variant.h"

#include <cstdint>
#include <optional>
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

// The value as a field of this description holds it; none where the field's type holds no
// such value (a number beyond its type's range, a text that reads as no value of its type).
std::optional<automation::Variant> heldByField(const FieldInfo& field, automation::Variant value);

// Makes the field a text one of at least the given characters, for a column of values its
// type holds none of: their texts as the server sent them, never a failed read or a Null.
void makeTextField(FieldInfo& field, std::size_t characters);

}  // namespace ado
