/*
 * Runs a table of DBMS names through the six predicates of DbmsKind, then reads a property with no
 * connection at hand.
 */
#include "dbwindow/dbms_kind.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

struct DbmsCase {
    const char* name;
    // One flag is true in each row, so a name that starts to match a second kind fails too:
    // lower-case "access" must be unknown and not Jet as well.
    bool jet, sqlServer, oracle, db2, sybase, unknown;
};

// The tests are independent of each other: exact names for Access and SQL Server, words inside
// the upper-cased name for the others.
const DbmsCase kCases[] = {
    {"ACCESS", true, false, false, false, false, false},
    {"access", false, false, false, false, false, true},
    {"Microsoft SQL Server", false, true, false, false, false, false},
    {"Microsoft SQL Server ", false, false, false, false, false, true},
    {"Oracle", false, false, true, false, false, false},
    {"Adaptive Server Anywhere", false, false, false, false, true, false},
    {"DB2/LINUX", false, false, false, true, false, false},
    {"", false, false, false, false, false, true},
};

TEST(DbmsKindTest, EachNameIsToldApart) {
    for (const DbmsCase& c : kCases) {
        // The quotes make a trailing blank visible, the one difference between the two SQL Server
        // rows.
        SCOPED_TRACE(std::string("DBMS name '") + c.name + "'");
        const DbmsKind kind{c.name};
        EXPECT_EQ(kind.isJetServer(), c.jet);
        EXPECT_EQ(kind.isSqlServer(), c.sqlServer);
        EXPECT_EQ(kind.isOracle(), c.oracle);
        EXPECT_EQ(kind.isDB2(), c.db2);
        EXPECT_EQ(kind.isSybase(), c.sybase);
        EXPECT_EQ(kind.isUnknownODBC(), c.unknown);
    }
}

TEST(DbmsKindTest, ConnPropertyOfNoConnectionIsEmpty) { EXPECT_EQ(ConnProperty(nullptr, "DBMS Name"), ""); }

}  // namespace
}  // namespace tarnwick
