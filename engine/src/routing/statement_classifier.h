#pragma once
// The route of a statement: which aliases it names (by an "alias:" prefix or by "[alias]."
// references), which engine runs it, and for a statement that names several aliases and
// writes into one of them, its read part and its write part.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

class AliasRegistry;

enum StatementRoute : std::int32_t {
    kRouteApplicationDatabase = 0,  // one file alias (or one of unknown kind), in the application database
    kRouteJetAlias = 1,             // one desktop-database alias, on its own connection
    kRouteOdbcAlias = 2,            // one ODBC alias, through its native link
    kRouteDistributedRead = 4,      // several aliases, SELECT without INTO
    kRouteWriteIntoFile = 5,        // several aliases, INSERT, UPDATE or DELETE into a file alias
    kRouteWriteIntoJet = 6,         // ... into a desktop-database alias
    kRouteWriteIntoOdbc = 7,        // ... into an ODBC alias, through the native transfer
    kRouteSelectIntoJet = 8,        // several aliases, SELECT INTO a desktop-database alias
    kRouteSelectIntoFile = 9,       // ... into a file alias
    kRouteSelectIntoOdbc = 10,      // ... into an ODBC alias: the table made, then the transfer
};

// Routes 5 to 7: several aliases, written into one of them.
constexpr bool isDistributedWrite(StatementRoute route) {
    return route == kRouteWriteIntoFile || route == kRouteWriteIntoJet || route == kRouteWriteIntoOdbc;
}

struct ClassifiedStatement {
    StatementRoute route = kRouteApplicationDatabase;
    // Trimmed, without its prefix; for routes 1 and 2 without its alias references.
    std::string statement;
    // "R" for a distributed read, "W" for a distributed write; else as the caller gave it.
    std::string mode;
    // Of a distributed write or SELECT INTO: the statement that reads the rows and the one
    // that writes them ("?" parameters, or the marker "values()").
    std::string readPart;
    std::string writePart;
    // Of a distributed UPDATE: the key columns whose conditions end writePart.
    std::vector<std::string> writeKeys;
    // The alias of a one-alias statement or of a distributed write's target; the new table
    // ("[alias].table") of a distributed SELECT INTO.
    std::string target;
};

// Raises engine messages 28 (no alias named, a prefix that disagrees with the references or
// stands before a distributed statement), 36 (an alias that names neither a database nor a
// data source), 44 (an alias not registered), 46 (an invalid distributed statement), 47 (an
// unclosed quote), 51 (a distributed SELECT INTO a table without alias), 53 (an unclosed "[",
// an invalid distributed DELETE) and those of the statement splitters. Quoted literals and comments are never taken
// apart; they come back unchanged in every output.
ClassifiedStatement ClassifyStatement(const AliasRegistry& aliases, std::string_view statement,
                                      std::string_view mode = {});

}  // namespace zelk
