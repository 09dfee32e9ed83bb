/*
 * Lists column names as a recordset, fetched under the connection's guard so that a provider
 * failure fills its Errors.
 */
#include "ado/column_names.h"

#include "connection_core.h"
#include "execution_source.h"
#include "schema_rowsets.h"

#include <utility>

namespace ado {

std::shared_ptr<Recordset> openColumnNames(Connection& connection,
                                           const std::vector<automation::Variant>& restrictions) {
    // The restrictions go to the provider and are applied again to its rows, following its rule on
    // name case.
    auto rowset = connection.core()->guarded([&](Provider& provider) {
        auto rows = provider.columnNames(restrictions);
        applyRestrictions(adSchemaColumns, rows, restrictions, provider.namesIgnoreCase());
        return rows;
    });
    return recordsetOf(std::move(rowset));
}

}  // namespace ado
