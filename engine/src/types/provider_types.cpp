#include "types/provider_types.h"

#include "types/ado_type_table.h"

#include "automation/vb_text.h"

#include <algorithm>

namespace zelk {

namespace t = ado_type;

namespace {

struct Family {
    std::int32_t dataType;
    bool isLong;
    bool fixed;
};

// The family of a character or binary column type; dataType 0 for any other type.
Family familyOf(std::int32_t adoType) {
    switch (adoType) {
    case t::kVarChar: return {t::kChar, false, false};
    case t::kLongVarChar: return {t::kChar, true, false};
    case t::kVarWChar: return {t::kWChar, false, false};
    case t::kLongVarWChar: return {t::kWChar, true, false};
    case t::kVarBinary: return {t::kBinary, false, false};
    case t::kLongVarBinary: return {t::kBinary, true, false};
    default: return {0, false, false};
    }
}

bool needsMemberList(const ProviderType& type) {
    return automation::equalsNoCase(type.typeName, "ENUM") || automation::equalsNoCase(type.typeName, "SET");
}

}  // namespace

ProviderTypeList NormaliseProviderTypes(ProviderTypeList rows) {
    std::erase_if(rows, needsMemberList);
    for (ProviderType& row : rows) {
        // psqlODBC gives bytea the size -4 (SQL_NO_TOTAL): the size is not known.
        if (row.columnSize && *row.columnSize < 0) row.columnSize.reset();
        const Family family = familyOf(row.dataType);
        if (family.dataType != 0) {
            row.dataType = family.dataType;
            row.isLong = family.isLong || row.isLong.value_or(false);
            row.isFixedLength = family.fixed;
        } else if (row.dataType == t::kChar || row.dataType == t::kWChar || row.dataType == t::kBinary) {
            // A plain CHAR, NCHAR or BINARY column has a fixed length.
            if (!row.isLong.value_or(false)) row.isFixedLength = true;
        }
    }
    return rows;
}

}  // namespace zelk
