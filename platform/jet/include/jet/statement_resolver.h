#pragma once
// Resolution of Jet's external-database references just before a statement runs on a
// desktop database:
//   [;DATABASE=file;].t                       the SQLite file is attached
//   [ODBC;DSN=...;DATABASE=...;UID=...;PWD=...].t
//   [Text;DATABASE=folder].[f#TXT]            (also FMT=Fixed)
//   [HTML Import;DATABASE=file].t
//   [Excel 8.0;DATABASE=file;].[S$]
//   [dBase 5.0;DATABASE=folder;].t            each becomes a virtual table of the extension
// (an Excel workbook is an .xlsx file, or a legacy .xls one, which is only read). Lotus and
// Paradox references are refused with a clear error. The Jet forms (SELECT INTO, TOP) are
// translated as well.
//
// SELECT ... INTO a table of a text folder makes the file (header row and schema.ini
// section); SELECT ... INTO a sheet of a workbook that does not exist yet writes it.
//
// Each distinct source is attached under a schema name "jet_srcN" (a virtual table's
// source is an in-memory schema holding it), so that a table keeps its own name and
// column qualifiers written with it still work. Credentials of ODBC references stay in
// this process: the set-up statements refer to them by a number only. SQLite attaches at
// most 10 databases, and a schema read inside a transaction cannot be detached before it
// ends: a statement with references is refused inside a transaction of the connection.
//
// Use, on the provider's own connection:
//     auto resolved = jet::resolveStatement(db, text);
//     ... prepare, run and finalize resolved.sql ...
//     resolved.guard.release();          // or let it go out of scope
// and on an ODBC connection of the SQLite3 driver opened with "LoadExt=" + extensionPath():
//     auto resolved = jet::resolveStatement([&](const std::string& sql) { execDirect(hdbc, sql); }, text);

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace jet {

// Runs one set-up or tear-down statement on the connection that will run the statement
// (the SQLite C API directly, or an ODBC connection of the SQLite3 driver that loaded the
// extension). Throws on failure.
using SetupRunner = std::function<void(const std::string& sql)>;

// Undoes the set-up: detaches the schemas and forgets the credentials. Release it after
// the statement has finished (SQLite refuses to detach a schema a live statement reads).
class ReferenceGuard {
public:
    ReferenceGuard() = default;
    ReferenceGuard(SetupRunner runner, std::vector<std::string> schemas, std::vector<int> sources);
    ReferenceGuard(ReferenceGuard&& other) noexcept;
    ReferenceGuard& operator=(ReferenceGuard&& other) noexcept;
    ReferenceGuard(const ReferenceGuard&) = delete;
    ReferenceGuard& operator=(const ReferenceGuard&) = delete;
    ~ReferenceGuard();

    // Tears down now; throws jet::Error when a schema cannot be detached (everything
    // else is still torn down).
    void release();
    bool empty() const { return schemas_.empty() && sources_.empty(); }
    const std::vector<std::string>& schemas() const { return schemas_; }

private:
    void tearDown(bool throwOnFailure);

    SetupRunner runner_;
    std::vector<std::string> schemas_;
    std::vector<int> sources_;
};

struct ResolvedStatement {
    std::string sql;       // the statement to run, in SQLite's dialect
    ReferenceGuard guard;  // keeps the references reachable while it lives
};

// Resolves on a connection opened through the SQLite C API, which must carry the
// extension (registerExtension). Throws jet::Error; nothing stays attached on failure.
ResolvedStatement resolveStatement(sqlite3* db, std::string_view statement);

// The same with the set-up statements run by runner on db (a runner that waits out other
// connections' locks on an attached file, for one).
ResolvedStatement resolveStatement(sqlite3* db, SetupRunner runner, std::string_view statement);

// The same through any runner of set-up statements.
ResolvedStatement resolveStatement(SetupRunner runner, std::string_view statement);

}  // namespace jet
