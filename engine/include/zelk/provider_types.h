#pragma once
// The column types that a target database offers (its provider-types catalogue), one row per
// type with the catalogue's columns; a missing value is Null (std::nullopt).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelk {

struct ProviderType {
    std::string typeName;                   // TYPE_NAME
    std::int32_t dataType = 0;              // DATA_TYPE, an ADO type number
    std::optional<std::int64_t> columnSize; // COLUMN_SIZE
    std::optional<std::string> createParams;// CREATE_PARAMS, e.g. "precision,scale"
    std::optional<bool> isLong;             // IS_LONG
    std::optional<bool> isFixedLength;      // IS_FIXEDLENGTH
    std::optional<bool> autoUniqueValue;    // AUTO_UNIQUE_VALUE
};

using ProviderTypeList = std::vector<ProviderType>;

}  // namespace zelk
