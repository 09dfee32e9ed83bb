#pragma once
// The user's own validation functions, kept as rows of the table "UserFunctions" of the
// user-function database: a name, its parameter names, a result type (Text, Boolean or
// Integer) and an SQL expression over the parameters. Each is registered on a SQLite
// connection as an SQL function of that name; a call evaluates the expression, compiled once,
// with the call's arguments in place of the parameters. No code is loaded from the file: the
// expression is SQL, read-only, and runs on the connection that calls it, so it may use the
// desktop-database functions and read the tables of the user-function database.

#include "ado/sqlite_handles.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

struct UserFunctionDefinition {
    std::string name;
    std::vector<std::string> parameters;
    std::string resultType;  // "Text", "Boolean" or "Integer", any case
    std::string expression;
};

class UserFunctions {
public:
    // Registers the definitions on the connection. Raises engine message 43 naming the
    // function for a name or parameter that is no identifier, a result type of another kind,
    // and an expression that is not one read-only SQL expression over the parameters.
    UserFunctions(sqlite3* database, const std::vector<UserFunctionDefinition>& definitions);
    // Takes the functions off the connection again.
    ~UserFunctions();
    UserFunctions(const UserFunctions&) = delete;
    UserFunctions& operator=(const UserFunctions&) = delete;

    // The rows of the table "UserFunctions" in the schema of the connection; none when the
    // database has no such table.
    static std::vector<UserFunctionDefinition> ReadDefinitions(sqlite3* database, std::string_view schema);

    // The declared SQL type ("TEXT", "BOOLEAN" or "INTEGER") of a result column that SQLite
    // names by its expression when that is one call of a registered function, as a rule
    // column is; "" for any other column.
    std::string DeclaredTypeOfColumn(std::string_view columnName) const;

    struct Function;

private:
    void registerFunction(const UserFunctionDefinition& definition);
    void unregisterAll() noexcept;

    sqlite3* database_;
    std::vector<std::unique_ptr<Function>> functions_;
};

}  // namespace zelk
