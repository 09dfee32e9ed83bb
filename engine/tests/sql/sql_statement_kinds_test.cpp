/*
 * Checks two decisions made from the text of a statement: whether it creates a stored program, and
 * how the CLOB columns of a Db2 select are wrapped in VARCHAR. Both must look past quotes, and the
 * first also past an alias prefix and comments.
 */
#include "zelk/sql_statement_kinds.h"

#include <gtest/gtest.h>

using namespace zelk;

TEST(StoredProgramDdlTest, Cases) {
    struct Case {
        std::string statement;
        bool ddl;
    };
    // "or" counts only together with "replace". The "::" of a cast in the body is not taken for
    // the end of an alias.
    const std::vector<Case> cases = {
        {"ora1: /* note */ CREATE OR REPLACE PACKAGE BODY p", true},
        {"create table t (a int)", false},
        {"create function(x) returns int", true},
        {"  -- header\r\ncreate\tprocedure p as begin null; end;", true},
        {"create or procedure p", false},
        {"pg: create or replace function f() returns int as $$ select 1 $$ language sql", true},
        {"select 'create function'", false},
        {"", false},
        {"alias:", false},
        {"create function f() returns int as $$ select 1::int $$ language sql", true},
        {"pg: create function f() returns int as $$ select 1::int $$ language sql", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsStoredProgramDdl(c.statement), c.ddl) << c.statement;
}

TEST(Db2ClobSelectTest, RewritesListedColumns) {
    automation::Collection clobs;
    // An entry holds a column's number and name; NOTES is second and BODY third in the first case.
    clobs.add("2 NOTES");
    clobs.add("3 BODY");
    struct Case {
        std::string statement, result;
    };
    // A listed column loses its own alias, so "NOTES n" becomes "VARCHAR(NOTES) IBMCLOB_NOTES".
    // Without a FROM outside quotes the statement stays as it is.
    const std::vector<Case> cases = {
        {"  select ID, NOTES n, t.BODY, 'a,b' x FROM DOCS where 1=1 ",
         "SELECT ID, VARCHAR(NOTES) IBMCLOB_NOTES, VARCHAR(t.BODY) IBMCLOB_BODY,  'a,b' x FROM DOCS where 1=1"},
        {"update t set a = 1", "update t set a = 1"},
        {"select a", "select a"},
        {"select 'b FROM c' from t", "SELECT 'b FROM c' from t"},
        {"SELECT FROM t", "SELECT  FROM t"},
    };
    for (const Case& c : cases) {
        // The rewrite works in place, so it gets a copy and the original is left for the message.
        std::string statement = c.statement;
        RewriteDb2ClobSelect(statement, clobs);
        EXPECT_EQ(statement, c.result) << c.statement;
    }
}
