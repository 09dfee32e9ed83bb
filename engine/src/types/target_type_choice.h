#pragma once
// Choosing, for one column of a source result, a column type that a target database offers,
// with its size or precision and scale, for a CREATE TABLE on the target.

#include "types/provider_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelk {

// A source field as the mapping reads it: ADO type, DefinedSize, NumericScale, precision and
// Attributes. The choice may change type, size, scale and precision (a time column that the
// target lacks becomes a character column of size 9, for instance).
struct SourceColumn {
    std::int16_t adoType = 0;
    std::int32_t size = 0;
    std::int32_t scale = 0;
    std::int32_t precision = 0;
    std::int32_t attributes = 0;
};

// The target column type text, e.g. "VARCHAR(50)" or "NUMERIC(12, 2)". Raises engine message
// 43 with "destination does not support long var", "can't find proper longVar type." or
// "cannot find proper conversion" when the target has no fitting type.
std::string ChooseTargetType(const ProviderTypeList& types, SourceColumn& column);

// A character or binary type for the source type with its size; isLong is set when a long
// type had to be taken for a plain source.
std::string ChooseSizedType(const ProviderTypeList& types, std::int16_t adoType, bool& isLong, bool fixed,
                            std::int32_t size);

// The rows of dataType whose IS_LONG and IS_FIXEDLENGTH are the given ones and whose
// COLUMN_SIZE is at least minSize; name receives the smallest such type (one that takes
// parameters preferred when the smallest takes none).
std::size_t CountProviderTypes(std::string& name, const ProviderTypeList& types, std::int16_t dataType, bool isLong,
                               bool fixed, std::int32_t minSize);

// The type name with the size in parentheses when the type takes parameters.
std::string TypeNameWithSize(const ProviderTypeList& types, std::string_view name, std::int32_t size);

}  // namespace zelk
