#pragma once
// The column types that a target database offers (its provider-types catalogue), one row per
// type with the catalogue's columns; a missing value is Null (std::nullopt).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelk {

struct ProviderType {
    std::string typeName;                     // TYPE_NAME
    std::int32_t dataType = 0;                // DATA_TYPE, an ADO type number
    std::optional<std::int64_t> columnSize;   // COLUMN_SIZE
    std::optional<std::string> createParams;  // CREATE_PARAMS, e.g. "precision,scale"
    std::optional<bool> isLong;               // IS_LONG
    std::optional<bool> isFixedLength;        // IS_FIXEDLENGTH
    std::optional<bool> autoUniqueValue;      // AUTO_UNIQUE_VALUE
};

using ProviderTypeList = std::vector<ProviderType>;

// Puts rows whose DATA_TYPE is the ADO type of a column of that type (adVarChar for varchar,
// adLongVarWChar for a long wide text, ...), as the data-access layer reports them, into the
// form of a provider-types catalogue that the type choice searches: one DATA_TYPE for each
// family (adChar, adWChar, adBinary), told apart by IS_LONG and IS_FIXEDLENGTH; the plain
// adChar, adWChar and adBinary types are the fixed-length ones. Types that need a list of
// members and cannot be created from a size (MariaDB's ENUM and SET) are left out, and a
// negative COLUMN_SIZE (a size the driver does not know) becomes Null.
ProviderTypeList NormaliseProviderTypes(ProviderTypeList rows);

}  // namespace zelk
