#pragma once
// The query definitions of a desktop database (a SQLite file), as DAO keeps them in an Access
// database: each under a name, with its SQL as entered, its type and its parameters.
//
// They live in a hidden table of the file (kQueryStoreTable, made by the first add), which no
// table list of the program shows. A query without parameters that returns rows is a view of
// the same name as well, so that every reader of the file (the SQLite ODBC driver too) can
// select from it; a view without a row in the store is a Select query. Adding, changing and
// removing a query changes its row and its view in one transaction, and nothing at all when
// SQLite cannot prepare the statement.
//
// Parameter values are kept per query while the connection is open and never written.
//
// Types and query types are DAO's numbers (dbLong, dbQSelect...), directions ADO's, which DAO
// shares (adParamInput...).
// Every failure raises a ProviderError with the message to show.

#include "ado/field_info.h"
#include "ado/parameter.h"
#include "automation/variant.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace ado {

class Recordset;

inline constexpr const char* kQueryStoreTable = "tarnwick_query_definitions";

struct QueryParameter {
    std::string name;
    std::int32_t type = 10;  // dbText
    ParameterDirection direction = adParamInput;
    std::optional<automation::Variant> value;  // none until one is set

    // Input and InputOutput parameters are given values; the others only give them.
    bool takesValue() const { return direction == adParamInput || direction == adParamInputOutput; }
};

struct QueryDefinition {
    std::string name;
    std::string sql;  // as entered; a view without a store row gives its CREATE VIEW text
    std::int32_t type = 0;
    std::vector<QueryParameter> parameters;
    bool stored = false;  // kept in the store; false for a bare view
};

// A column of a query's rows, described without running it.
struct QueryField {
    FieldInfo field;           // Required is !field.mayBeNull(), from the origin column
    std::string declaredType;  // of the origin column; "" for an expression
};

struct QueryRun {
    std::shared_ptr<Recordset> rows;  // null for an action query
    std::int64_t recordsAffected = 0;
};

class QueryDefinitions {
public:
    explicit QueryDefinitions(sqlite3* database) : database_(database) {}

    // The names of the queries, stored and bare views, by name without regard to case.
    std::vector<std::string> names();
    // The query of that name (any case), with the values set on its parameters.
    std::optional<QueryDefinition> find(const std::string& name);

    // "Object 'name' already exists." when a table, view or query has the name. Adding,
    // changing and removing a query of a read-only file fail with a message that says so.
    void add(const std::string& name, const std::string& sql);
    // "Cannot find Query name" when there is none; the query's parameter values are dropped.
    void update(const std::string& name, const std::string& sql);
    void remove(const std::string& name);

    // The columns of a query that returns rows; none for an action query.
    std::vector<QueryField> fields(const std::string& name);

    // Sets the value of an input or input/output parameter, converted to its type ("Data type
    // mismatch in parameter 'name'." when it cannot be). A parameter of another direction keeps
    // its value; an unknown name raises "Item not found in this collection.".
    void setParameterValue(const std::string& query, const std::string& parameter, const automation::Variant& value);

    // The table that a make-table query makes and that the file holds already, by the name the
    // file gives it; none for another query, or while the table is still to be made.
    std::optional<std::string> madeTableInTheWay(const std::string& name);

    // Runs the query with its parameter values ("Too few parameters. Expected n." when n input
    // parameters have none): its rows, or the count of records an action query changed; for a
    // make-table query the rows of the table it made. A make-table query whose table is there
    // already fails with "Table 'name' already exists." unless replaceMadeTable, which drops
    // that table first, in one transaction with the making.
    QueryRun run(const std::string& name, bool replaceMadeTable = false);

private:
    sqlite3* database_;
    // query name (upper case) -> parameter name (upper case) -> value
    std::map<std::string, std::map<std::string, automation::Variant>> values_;
};

}  // namespace ado
