#include "routing/table_utilities.h"

#include "facade/not_built_yet.h"

namespace zelk {

std::shared_ptr<ado::Recordset> TableUtilities::GetTableColumns(std::string) { RaiseNotBuiltYet("GetTableColumns"); }

std::shared_ptr<automation::Collection> TableUtilities::GetTablePrimaryKey(std::string) {
    RaiseNotBuiltYet("GetTablePrimaryKey");
}

bool TableUtilities::DropTable(const std::string&) { RaiseNotBuiltYet("DropTable"); }

bool TableUtilities::DeleteTable(const std::string&) { RaiseNotBuiltYet("DeleteTable"); }

}  // namespace zelk
