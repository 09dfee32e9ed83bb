/*
 * Asks the engine for a table's primary key and copies the column names into a new collection, in
 * the same order and each under its own name as key.
 */
#include "common/store/table_key_fields.h"

#include "common/framework/engine_call.h"
#include "common/framework/program_context.h"

#include "zelk/tarnwick.h"

namespace tarnwick {

std::shared_ptr<automation::Collection> GetTableKeyFields(ProgramContext& context, zelk::ITarnwick& engine,
                                                          const std::string& alias, const std::string& table) {
    // Alias "main" and table "USER" give "[main].USER"; the table name goes in as it was passed.
    std::string name = "[" + alias + "]." + table;
    const std::shared_ptr<automation::Collection> keys = context.engineCall().run(
        context.frame(), "Reading the table's key", [&] { return engine.GetTablePrimaryKey(name); });
    auto fields = std::make_shared<automation::Collection>();
    if (!keys) return fields;
    // The collection's items are numbered from 1, so the last index is the count itself.
    for (std::size_t i = 1; i <= keys->count(); ++i) {
        const std::string column = keys->item(i).toString();
        fields->add(automation::Variant(column), column);
    }
    return fields;
}

}  // namespace tarnwick
