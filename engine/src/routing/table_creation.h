#pragma once
// Tables made from the result of a query on any alias, and the removal of long columns from
// such a copy.

#include <string>

namespace automation {
class Variant;
}

namespace zelk {

class Tarnwick;

class TableCreation {
public:
    explicit TableCreation(Tarnwick& engine) : engine_(engine) {}

    // msg, when given, receives the long columns left out.
    void CreateTableAs(const std::string& tableName, std::string& query, automation::Variant* msg);
    void RemoveLongField(std::string& qryR, std::string& qryW, automation::Variant& msg);

private:
    [[maybe_unused]] Tarnwick& engine_;
};

}  // namespace zelk
