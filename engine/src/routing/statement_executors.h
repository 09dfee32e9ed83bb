#pragma once
// The executors of routed statements: each runs one statement on one engine (an alias's ADO
// connection, an alias's native link, or the application database with external references)
// and hands its result back as the engine's callers take it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {
class Connection;
class Recordset;
}  // namespace ado
namespace automation {
class Collection;
}

namespace zelk {

class AliasLookup;
class StatementRunner;
class VumoLink;

// The text the native library shows when a driver cannot describe an Oracle source's long
// columns.
inline constexpr const char* kOracleLongColumnsText =
    "Some fields might be CLOB/BLOB, which cannot be processed correctly by the ODBC driver for this DSN. "
    "Please redefine your DSN through Oracle ODBC driver and try again.";

// A statement that names one alias, as the data-access layer runs it: a file alias's
// statement in the application database with its references made external, any other on the
// alias's own connection without its alias references.
struct ConnectionStatement {
    std::shared_ptr<ado::Connection> connection;
    std::string sql;
};
ConnectionStatement OnAliasConnection(AliasLookup& aliases, StatementRunner& runner, const std::string& aliasName,
                                      std::string statement);

// For each field of a read of no row on one alias, run as OnAliasConnection runs it: whether
// it is a date-time that the database running the alias's statements compares as the texts it
// was written as (a SQLite file or data source, the desktop database), so that a statement
// matching it must match the range of a moment's texts. None, without the read, where
// date-times compare as moments.
std::vector<bool> TextMomentFields(AliasLookup& aliases, StatementRunner& runner, const std::string& aliasName,
                                   std::string read);

// Copies a live result into a client-side recordset with all its fields and at most rowMax
// rows (0: none, negative: all), on its first row, and closes the live one; none for a result
// without rows (a closed recordset, or none).
std::shared_ptr<ado::Recordset> CopiedResult(const std::shared_ptr<ado::Recordset>& live, std::int32_t rowMax = -1);

class StatementExecutors {
public:
    StatementExecutors(AliasLookup& aliases, StatementRunner& runner) : aliases_(aliases), runner_(runner) {}

    // --- reads: the live recordset, or a client-side one from the native link
    std::shared_ptr<ado::Recordset> RunOnAliasConnection(const std::string& statement, const std::string& aliasName);
    // At most rowMax rows (0 or negative: all). A result with long columns, which the native
    // link does not hand over, is read whole on the alias's ADO connection instead when the
    // statement is a single SELECT, so that running it again changes nothing.
    std::shared_ptr<ado::Recordset> ReadThroughNativeLink(const std::string& statement, const std::string& aliasName,
                                                          std::int32_t rowMax);
    std::shared_ptr<ado::Recordset> RunOnApplicationDatabase(std::string statement);
    // A query of the application database read forward only as the recordset moves, the rows
    // fetched a block ahead of the moves (the connection serves nothing else until it closes).
    std::shared_ptr<ado::Recordset> ReadForwardOnApplicationDatabase(std::string statement);

    // --- writes: the rows affected
    std::int32_t WriteOnAliasConnection(std::string statement, const std::string& aliasName, bool formatted);
    std::int32_t WriteThroughNativeLink(const std::string& statement, const std::string& aliasName);
    std::int32_t WriteOnApplicationDatabase(std::string statement);

    // --- any statement: one item per result, a client-side recordset or a count
    std::shared_ptr<automation::Collection> ExecuteOnAliasConnection(const std::string& statement,
                                                                     const std::string& aliasName);
    std::shared_ptr<automation::Collection> ExecuteThroughNativeLink(const std::string& statement,
                                                                     const std::string& aliasName);
    std::shared_ptr<automation::Collection> ExecuteOnApplicationDatabase(std::string statement);

private:
    AliasLookup& aliases_;
    StatementRunner& runner_;
};

}  // namespace zelk
