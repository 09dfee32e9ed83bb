#pragma once
// The text of a query definition as the user enters it, made ready for SQLite:
//
//   PARAMETERS [Min qty] Long, since DateTime;
//   SELECT * FROM orders WHERE qty >= [Min qty] AND day >= :since AND customer = :who
//
// The PARAMETERS clause declares names and types; a declared name is written in the statement
// as [name] or :name, any other parameter as :name, @name or $name. Names compare without
// regard to case. The parameters are the declared ones in their order, then the others in the
// order in which they first appear (their type is Text). The SQLite text has no PARAMETERS
// clause, each reference numbered "?n" by its parameter's position (from 1), and Jet's forms
// (SELECT ... INTO, TOP n) translated.

#include "jet/dao_types.h"

#include <string>
#include <string_view>
#include <vector>

namespace jet {

struct QueryTextParameter {
    std::string name;
    DaoType type = dbText;
    bool declared = false;
};

struct QueryText {
    std::vector<QueryTextParameter> parameters;
    std::string sqliteText;
    DaoQueryType type = dbQSelect;
    // The table a make-table query (SELECT ... INTO t) makes, as its text names it: "t",
    // "[my table]", "main.t"; empty for other queries.
    std::string madeTable;
};

// Throws jet::Error for a malformed PARAMETERS clause ("Syntax error in PARAMETER clause."),
// an unknown parameter type, a nameless "?" parameter, an unbalanced quote or bracket, and
// for a statement that cannot be a query definition here: a crosstab (TRANSFORM), a
// pass-through call (EXEC, CALL, "{call}") or any statement but SELECT, INSERT, UPDATE,
// DELETE and data definition.
QueryText parseQueryText(std::string_view entered);

// Whether queries of the type return rows (Select and SetOperation).
bool returnsRows(DaoQueryType type);

}  // namespace jet
