#pragma once
// What every section of transfer_bench shares: the databases as the benchmark reaches them,
// the transfers each road runs in a child process, the sections that run roads one after
// another and check each target by counting and summing it against the source, and the
// figures read back from their results.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench_run.h"
#include "transfer_roads.h"

namespace transfer_bench {

inline constexpr const char* kColumns = "id, name, amount, stamp, note";
inline constexpr const char* kInsert = " (id, name, amount, stamp, note) VALUES (?, ?, ?, ?, ?)";
// The same with a long text and a long binary column.
inline constexpr const char* kLongColumns = "id, name, amount, stamp, note, body, data";
inline constexpr const char* kLongInsert = " (id, name, amount, stamp, note, body, data) VALUES (?, ?, ?, ?, ?, ?, ?)";

// One database as the benchmark reaches it.
struct Database {
    const char* name;
    std::string odbc;         // driver connection string, the driver's defaults
    std::string native;       // what OpenDatabase takes: the library's own reading
    std::string nativeWhole;  // ... through a data source whose driver holds whole results
    const char* stampType;
    const char* charLength;           // the function that counts a text's characters
    const char* binaryType = "BLOB";  // of long binary values
    // The CPU seconds its server has taken so far, where they are measured.
    std::function<double()> serverCpu = {};
};

// binaryType: the long binary column's type, when the table has the long columns.
std::string tableDefinition(const char* stampType, const char* binaryType = nullptr);
void execute(const Database& database, const std::string& sql, bool mayFail = false);
void freshTable(const Database& database, const std::string& table, bool longColumns = false);
// The rows of the usual columns, and those with a text of 2 KB and random bytes of 10 KB besides.
void fillSource(const Database& sqlite, long long rows);
void fillLongSource(const Database& sqlite, long long rows);

// TransferData (or, rowPath, TransferBlobData) in the child: the rows written.
long long transfer(const std::string& source, const std::string& target, const std::string& select,
                   const std::string& insert, vumo::RoadSettings roads, bool rowPath = false);
// TransferChosenData of the rows with id up to rows, chosen by a control statement on the
// source. oneByOne: the source read once per control row, as before reading in sets.
long long chosenTransfer(const std::string& source, const std::string& target, const std::string& table, long long rows,
                         const std::string& insert, const char* columns = kColumns, bool oneByOne = false,
                         vumo::RoadSettings roads = {});
// A reference tool's command line; a failure throws.
long long runTool(const std::string& command, long long rows);

// One road of a section: its work in a child process, then its target checked against the
// source's rows with id up to limit (all for 0): counted, and every column summed.
struct Road {
    std::string title;
    std::function<long long()> work;
    long long limit = 0;
    bool tool = false;
    std::string target = "bench_target";  // the tools write tables of their own
    bool toolMakesTable = false;          // pgloader creates its table
    // Run untimed after the target is made, before the work (rows an update finds).
    std::function<void()> before = {};
};

struct Section {
    std::string title;
    const Database* source;
    std::string sourceTable;
    const Database* target;
    std::vector<Road> roads;
    bool longColumns = false;
};

using Results = std::vector<std::pair<std::string, bench::Figures>>;

// Only the sections whose titles hold this text run (all when empty).
extern std::string sectionFilter;
// The library's roads that failed or wrote rows other than the source's, as "section: road ...":
// each fails the run. (A reference tool's that differ are shown, and no goal is measured against
// them.)
extern std::vector<std::string> wrongRoads;
bool runs(const std::string& title);
Results runSection(const Section& section);

// Each road again in each of rounds rounds, in turns (every other round in the opposite order):
// "title, run N".
std::vector<Road> inTurns(const std::vector<Road>& roads, int rounds);

// The figures of a road whose rows matched the source's (0 for any other): rate, seconds,
// maximum resident size.
double rateOf(const Results& results, const std::string& title);
double secondsOf(const Results& results, const std::string& title);
long maxResidentMbOf(const Results& results, const std::string& title);
// The median rate and time of the runs of a road run in turns.
double medianRate(const Results& results, const std::string& road);
double medianSeconds(const Results& results, const std::string& road);
// Each run of road a beside the same run of road b, under a label: rates, and the
// CPU time of the transfer and of the server together (which a busy machine disturbs less);
// then the medians and the runs in which a moved rows faster.
void printTurns(const Results& results, const std::string& label, const std::string& a, const std::string& b);

}  // namespace transfer_bench
