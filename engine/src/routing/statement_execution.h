#pragma once
// Reads and writes routed to the aliases they name: on an alias's own connection, through its
// native link, or in the application database with external references.

#include <cstdint>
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

class StatementExecution {
public:
    explicit StatementExecution(Tarnwick& engine) : engine_(engine) {}

    std::shared_ptr<ado::Recordset> SQLRead(std::string query);
    std::shared_ptr<ado::Recordset> SQLReadTop(std::string query, std::int32_t& RowMax);
    // force: True takes the cross-engine write route.
    std::int32_t SQLWrite(std::string query, bool force);
    std::shared_ptr<automation::Collection> SQLExecute(std::string query);

private:
    [[maybe_unused]] Tarnwick& engine_;
};

}  // namespace zelk
