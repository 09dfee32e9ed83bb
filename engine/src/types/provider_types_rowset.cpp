/*
 * Copies a provider-types rowset into ProviderType rows and hands them to NormaliseProviderTypes.
 * The walk uses the rowset's own cursor, which stands at EOF afterwards.
 */
#include "types/provider_types_rowset.h"

#include "ado/recordset.h"

namespace zelk {
namespace {

std::optional<std::int64_t> optionalWhole(const automation::Variant& value) {
    if (value.isNull() || value.isEmpty()) return std::nullopt;
    return value.toInt64();
}

std::optional<std::string> optionalText(const automation::Variant& value) {
    if (value.isNull() || value.isEmpty()) return std::nullopt;
    return value.toString();
}

// Null stays apart from false because CountProviderTypes passes over rows whose flags are Null.
std::optional<bool> optionalFlag(const automation::Variant& value) {
    if (value.isNull() || value.isEmpty()) return std::nullopt;
    return value.toBool();
}

}  // namespace

ProviderTypeList ProviderTypesOf(ado::Recordset& rowset) {
    // A filter would hide types from the search, and a sort would change which row of a type comes
    // first, which the search often takes.
    rowset.clearFilter();
    rowset.setSort("");
    ProviderTypeList rows;
    // MoveFirst raises an error on an empty ADO recordset.
    if (rowset.bof() && rowset.eof()) return rows;
    ado::Fields& fields = rowset.fields();
    for (rowset.moveFirst(); !rowset.eof(); rowset.moveNext()) {
        ProviderType row;
        row.typeName = fields["TYPE_NAME"].value().textOrEmpty();
        row.dataType = fields["DATA_TYPE"].value().toInt32();
        row.columnSize = optionalWhole(fields["COLUMN_SIZE"].value());
        row.createParams = optionalText(fields["CREATE_PARAMS"].value());
        row.isLong = optionalFlag(fields["IS_LONG"].value());
        row.isFixedLength = optionalFlag(fields["IS_FIXEDLENGTH"].value());
        row.autoUniqueValue = optionalFlag(fields["AUTO_UNIQUE_VALUE"].value());
        rows.push_back(std::move(row));
    }
    return NormaliseProviderTypes(std::move(rows));
}

}  // namespace zelk
