#pragma once
// What the record editor does around an executed statement: before a DELETE, how its rows will
// be found in the local result; afterwards, making the local result show the change, by the
// statement's own texts where the one-row shadow takes them, else by the key columns of the
// rows read from the database. A change that cannot be shown faithfully is not shown: the
// caller then tells the user to run the query again.

#include "core/records/editor_statement_model.h"

#include "ui/user_interface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ado {
class Recordset;
}

namespace tarnwick {

// Reads the rows of a SELECT on the result's alias; failures are raised.
using RowReader = std::function<std::shared_ptr<ado::Recordset>(const std::string& select)>;

struct MirrorTarget {
    ado::Recordset& local;   // the editor's result
    ado::Recordset* shadow;  // its one-row copy; none when it could not be made
    std::vector<std::string> keyFields;
    std::string table;
    RowReader read;
    ui::UserInterface& userInterface;
    // How the statement's literals were read and its names quoted: the local result reads
    // them so (LocalStatementText), and the re-reads quote the key names so.
    StatementTarget dialect;
};

// The statement's kind: its first word (up to the first blank), upper-cased.
std::string StatementKind(const std::string& statement);

// How an executed DELETE is shown: by its WHERE text as a local filter, or by the keys of the
// rows it deletes, read before it runs (none when that read fails).
struct DeleteMirrorPlan {
    bool canFilter = false;
    std::shared_ptr<ado::Recordset> deletedRows;
};
DeleteMirrorPlan PlanDeleteMirror(const MirrorTarget& target, const std::string& statement);

// Shows the change of a statement of that kind that changed rowsAffected rows; true when the
// local result shows it. Not shown (false): another kind of statement; a WHERE text that
// selects more local rows than the database changed (the local filter compares otherwise, by
// letter case say); an UPDATE re-read whose condition names a column that the UPDATE sets
// (it would find other rows than those changed); no keys to find rows by. Errors of the
// re-read and of the recordset are raised.
bool MirrorExecutedStatement(const MirrorTarget& target, const std::string& kind, const std::string& statement,
                             std::int64_t rowsAffected, const DeleteMirrorPlan& plan);

}  // namespace tarnwick
