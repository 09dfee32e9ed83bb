#pragma once
// The schema scripts from which the set-up creates the system's own databases, and the
// schema catalogue of the database windows' object groups.

#include <string_view>

namespace zelk {

std::string_view ApplicationSchemaScript();   // "Zelk.mdb"
std::string_view UserFunctionSchemaScript();  // "UserFun.mdb"
std::string_view ExampleSchemaScript();       // "DataExample/mdb/Lab.mdb"
std::string_view SchemaCatalogText();         // "GetS.bin", a persisted XML rowset

}  // namespace zelk
