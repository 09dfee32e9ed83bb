#pragma once
// The columns and primary key of an alias's table, and dropping or emptying it.

#include <memory>
#include <string>

namespace ado {
class Recordset;
}
namespace automation {
class Collection;
}

namespace zelk {

class Tarnwick;

class TableUtilities {
public:
    explicit TableUtilities(Tarnwick& engine) : engine_(engine) {}

    std::shared_ptr<ado::Recordset> GetTableColumns(std::string tblname);
    std::shared_ptr<automation::Collection> GetTablePrimaryKey(std::string tblname);
    bool DropTable(const std::string& tableName);
    bool DeleteTable(const std::string& tableName);

private:
    [[maybe_unused]] Tarnwick& engine_;
};

}  // namespace zelk
