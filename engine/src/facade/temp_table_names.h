#pragma once
// The names of the temporary tables an engine object makes in the application database:
// "TEMP_" + stamp + "_" + counter. The stamp is fixed at the first name: the date serial of
// that moment with "_" for its ".", followed by the process id and the number of the stamp
// within the process, so that two engine objects, also in two programs using one program
// folder, never make the same name. The tables are dropped when the engine object goes.
//
// A process killed first leaves its tables behind: so that a later start can drop them, each
// stamp is written with its owning process (see automation/process_owner.h; the process id in
// the stamp alone is no proof, since ids are reused) into the owner table "ZELK_TABLE_OWNER"
// of the application database, and the row goes when the tables went.

#include <cstdint>
#include <string>
#include <vector>

namespace ado {
class Connection;
}

namespace zelk {

class TempTableNames {
public:
    // The next name; the first one also writes the owner row through connection (a failure
    // there leaves the name unowned and is passed over).
    std::string Next(ado::Connection& connection);
    const std::vector<std::string>& Names() const { return names_; }
    // Drops each named table that still exists, then the owner row when all went; failures
    // are ignored.
    void DropAll(ado::Connection& connection) noexcept;

    // Drops the temporary tables of the owner rows whose process no longer runs, and then
    // their rows; returns how many tables went. Never fails towards its caller.
    static int DropTablesOfEndedOwners(ado::Connection& connection) noexcept;

private:
    std::string stamp_;
    bool owned_ = false;  // the owner row was written
    std::int32_t counter_ = 0;
    std::vector<std::string> names_;
};

}  // namespace zelk
