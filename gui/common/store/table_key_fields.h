#pragma once
// The key columns of a table, as the record tools use them to find a row again.

#include "automation/collection.h"

#include <memory>
#include <string>

namespace zelk {
class ITarnwick;
}

namespace tarnwick {

class ProgramContext;

// The key column names of "[alias].table", each keyed by itself, read through the engine on
// its thread; empty when the table has none. Failures are raised.
std::shared_ptr<automation::Collection> GetTableKeyFields(ProgramContext& context, zelk::ITarnwick& engine,
                                                          const std::string& alias, const std::string& table);

}  // namespace tarnwick
