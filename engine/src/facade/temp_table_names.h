#pragma once
// The names of the temporary tables an engine object makes in the application database:
// "TEMP_" + stamp + "_" + counter. The stamp is fixed at the first name: the date serial of
// that moment with "_" for its ".", followed by the process id and the number of the stamp
// within the process, so that two engine objects, also in two programs using one program
// folder, never make the same name. The tables are dropped when the engine object goes.

#include <cstdint>
#include <string>
#include <vector>

namespace ado {
class Connection;
}

namespace zelk {

class TempTableNames {
public:
    std::string Next();
    const std::vector<std::string>& Names() const { return names_; }
    // Drops each named table that still exists; failures are ignored.
    void DropAll(ado::Connection& connection) noexcept;

private:
    std::string stamp_;
    std::int32_t counter_ = 0;
    std::vector<std::string> names_;
};

}  // namespace zelk
