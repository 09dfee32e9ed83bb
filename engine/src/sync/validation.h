#pragma once
// Rows of a table or query checked against validation rules, with and without the user's own
// functions.

#include <memory>
#include <string>
#include <vector>

namespace ado {
class Recordset;
}

namespace zelk {

class Tarnwick;

class Validation {
public:
    explicit Validation(Tarnwick& engine) : engine_(engine) {}

    std::shared_ptr<ado::Recordset> Validate(const std::string& TableOrQuery, std::string& keyFields,
                                             std::vector<std::string>& rules, std::vector<std::string>& errMessages,
                                             std::string& logMessage);
    std::shared_ptr<ado::Recordset> Validate2(std::string& tableName, std::string& keyFields,
                                              std::vector<std::string>& rules, std::string& errLogBuffer);

private:
    [[maybe_unused]] Tarnwick& engine_;
};

}  // namespace zelk
