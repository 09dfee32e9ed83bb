/*
 * Feeds Jet query texts to parseQueryText and compares what comes back: the SQLite statement, the
 * query type, the parameter list and the table a make-table query creates. Accepted texts sit in
 * lists of cases walked by a loop, and the entered text is printed on failure so the case can be
 * found. Refused texts must throw jet::Error with a telling fragment in the message. The rewritten
 * SQL is only compared as text, never run.
 */
#include "jet/query_text.h"

#include "jet/error.h"

#include <gtest/gtest.h>

namespace jet {
namespace {

// One accepted text and what it must become. The parameters stand in the order of their numbers,
// so the first pair belongs to ?1.
struct ParsedCase {
    const char* entered;
    const char* sqliteText;
    DaoQueryType type;
    std::vector<std::pair<std::string, DaoType>> parameters;
};

// In the third case since and who take ?1 and ?2 from the declaration although @who is met first
// in the statement. The undeclared q takes ?3 and counts as text, and :SINCE and :since both turn
// into ?1.
TEST(QueryText, ParametersAreNumberedAndTheStatementTyped) {
    const ParsedCase cases[] = {
        {"SELECT * FROM orders WHERE qty >= :minqty",
         "SELECT * FROM orders WHERE qty >= ?1",
         dbQSelect,
         {{"minqty", dbText}}},
        {"PARAMETERS [Min qty] Long;\nSELECT * FROM orders WHERE qty >= [Min qty]",
         "SELECT * FROM orders WHERE qty >= ?1",
         dbQSelect,
         {{"Min qty", dbLong}}},
        // declared names written :name in any case; undeclared ones follow in order of first use
        {"PARAMETERS since DateTime, who Text (50); SELECT * FROM o WHERE c = @who AND d > :SINCE AND q = $q AND d < "
         ":since",
         "SELECT * FROM o WHERE c = ?2 AND d > ?1 AND q = ?3 AND d < ?1",
         dbQSelect,
         {{"since", dbDate}, {"who", dbText}, {"q", dbText}}},
        // a bracketed column of the same name inside a qualified name stays a column
        {"PARAMETERS [qty] Short; SELECT o.[qty] FROM o WHERE [qty] > 1",
         "SELECT o.[qty] FROM o WHERE ?1 > 1",
         dbQSelect,
         {{"qty", dbInteger}}},
        {"SELECT ':x' AS t, [:y] FROM o -- :z", "SELECT ':x' AS t, [:y] FROM o -- :z", dbQSelect, {}},
        {"SELECT TOP 2 id INTO best FROM o ORDER BY qty DESC",
         "CREATE TABLE best AS SELECT id FROM o ORDER BY qty DESC LIMIT 2",
         dbQMakeTable,
         {}},
        {"SELECT id FROM a UNION SELECT id FROM b", "SELECT id FROM a UNION SELECT id FROM b", dbQSetOperation, {}},
        {"SELECT id FROM a WHERE id IN (SELECT id FROM b UNION SELECT 1)",
         "SELECT id FROM a WHERE id IN (SELECT id FROM b UNION SELECT 1)",
         dbQSelect,
         {}},
        {"WITH big AS (SELECT * FROM o) UPDATE o SET qty = 0",
         "WITH big AS (SELECT * FROM o) UPDATE o SET qty = 0",
         dbQUpdate,
         {}},
        {"INSERT INTO a SELECT * FROM b", "INSERT INTO a SELECT * FROM b", dbQAppend, {}},
        {"update o set qty = :q", "update o set qty = ?1", dbQUpdate, {{"q", dbText}}},
        {"DELETE FROM o", "DELETE FROM o", dbQDelete, {}},
        {"CREATE INDEX ix ON o (qty)", "CREATE INDEX ix ON o (qty)", dbQDDL, {}},
        {"drop table o;", "drop table o;", dbQDDL, {}},
    };
    for (const ParsedCase& c : cases) {
        const QueryText parsed = parseQueryText(c.entered);
        EXPECT_EQ(parsed.sqliteText, c.sqliteText) << c.entered;
        EXPECT_EQ(parsed.type, c.type) << c.entered;
        // Copied into plain pairs so that one comparison covers names, types, order and count. The
        // declared flag is dropped here and checked for declared names further down.
        std::vector<std::pair<std::string, DaoType>> parameters;
        for (const auto& parameter : parsed.parameters) parameters.emplace_back(parameter.name, parameter.type);
        EXPECT_EQ(parameters, c.parameters) << c.entered;
    }
}

// A make-table query names the table it makes as the statement writes it; no other query does.
TEST(QueryText, AMakeTableQueryNamesItsTable) {
    // An empty second value means that no table is made. Brackets, quotes and the schema prefix
    // stay in the name, so [Tea orders] comes back with its brackets.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT TOP 2 id INTO best FROM o ORDER BY qty DESC", "best"},
        {"PARAMETERS [w] Text; SELECT id, qty INTO [Tea orders] FROM o WHERE p = [w]", "[Tea orders]"},
        {"SELECT * INTO main.\"kept rows\" FROM o", "main.\"kept rows\""},
        {"SELECT * FROM o", ""},
        {"INSERT INTO a SELECT * FROM b", ""},
    };
    for (const auto& [entered, table] : cases) EXPECT_EQ(parseQueryText(entered).madeTable, table) << entered;
}

TEST(QueryText, DeclaredParametersComeFirstAndKnowTheirTypes) {
    // SELECT 1 uses none of the nine names, so they can be listed only because they are declared.
    // Integer has to give dbLong, while Short in the cases above gives dbInteger.
    const QueryText parsed = parseQueryText(
        "PARAMETERS a Bit, b Byte, c Integer, d Currency, e Single, f Double, g Memo, h Decimal, i BigInt; SELECT 1");
    std::vector<DaoType> types;
    for (const auto& parameter : parsed.parameters) {
        EXPECT_TRUE(parameter.declared);
        types.push_back(parameter.type);
    }
    EXPECT_EQ(types, (std::vector<DaoType>{dbBoolean, dbByte, dbLong, dbCurrency, dbSingle, dbDouble, dbMemo, dbDecimal,
                                           dbBigInt}));
    EXPECT_EQ(parsed.sqliteText, "SELECT 1");
}

// The first four texts break the PARAMETERS clause: no semicolon, an unknown type, one name
// declared twice in different case, and an empty list. A blank text gets the same message as a
// statement of an unsupported kind.
TEST(QueryText, RefusedTextsSayWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"PARAMETERS x Long SELECT 1", "Syntax error in PARAMETER clause."},
        {"PARAMETERS x Whatever; SELECT 1", "Syntax error in PARAMETER clause."},
        {"PARAMETERS x Long, X Text; SELECT 1", "Syntax error in PARAMETER clause."},
        {"PARAMETERS ; SELECT 1", "Syntax error in PARAMETER clause."},
        {"SELECT * FROM o WHERE id = ?", "names its parameters"},
        {"TRANSFORM Sum(qty) SELECT product FROM o GROUP BY product PIVOT customer", "Crosstab"},
        {"EXEC sp_who", "Pass-through"},
        {"{call refresh}", "Pass-through"},
        {"PRAGMA journal_mode = WAL", "SELECT, INSERT, UPDATE, DELETE or data-definition"},
        {"   ", "SELECT, INSERT, UPDATE, DELETE or data-definition"},
        {"SELECT 'open", "quote"},
    };
    for (const auto& [entered, expected] : cases) {
        try {
            parseQueryText(entered);
            // Without this line a text that is wrongly accepted would pass, since no expectation
            // would run for it.
            ADD_FAILURE() << entered << " was taken";
        } catch (const Error& error) {
            // Only a fragment is compared, so the wording around it may change. An exception of
            // another type is not caught here and fails the test.
            EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << entered << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace jet
