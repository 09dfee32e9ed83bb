// Routing as a table of cases: real statements on aliases of every kind give their route, the
// statement as it will run, the read and write parts and the target; and the external
// references that the desktop database reaches each kind of alias by.

#include "engine_test_support.h"
#include "private_odbc_ini.h"

#include "aliases/db_alias.h"
#include "facade/alias_registry.h"
#include "routing/query_formatting.h"
#include "routing/statement_classifier.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

namespace {

using tarnwick::testing::installedDriverFile;
using tarnwick::testing::PrivateOdbcIni;
using zelk::ClassifiedStatement;

// Each section name here has to match a Driver= value in the source list given to ini_, since that
// is how [pg] and [maria] find their library. The db2 source names its library by path, so it has
// no section here.
std::string odbcInst() {
    return "[SQLite3]\nDriver=" + installedDriverFile("libsqlite3odbc.so") +
           "\n\n[PostgreSQL Unicode]\nDriver=" + installedDriverFile("psqlodbcw.so") +
           "\n\n[MariaDB Unicode]\nDriver=" + installedDriverFile("libmaodbc.so") + "\n";
}

// GoogleTest builds a new fixture for each test, so every test starts with a freshly made engine
// holding just the aliases added in the constructor.
class StatementRouting : public ::testing::Test {
protected:
    // The body runs after the member initialisers, so engine_ already exists here. The aliases
    // differ in which arguments are filled: a source name from the private ini for servers, and a
    // path, a file mask or a mask with options for files.
    StatementRouting() {
        // The password is a recognisable word so that the last test can search the external
        // reference for it.
        engine_->AddDbAlias("pg", "", "pg", "u1", "secret");
        engine_->AddDbAlias("maria", "", "maria", "", "");
        engine_->AddDbAlias("db2", "", "db2", "", "");
        engine_->AddDbAlias("lite", "/data/lab.db", "", "", "");
        engine_->AddDbAlias("txt", "/data/txt/*.txt", "", "", "");
        // The option after the semicolon comes back as FMT=Fixed in this alias's external
        // reference, where the plain text alias has no FMT entry.
        engine_->AddDbAlias("fixed", "/data/fixed/*.txt;fixed", "", "", "");
        engine_->AddDbAlias("xls", "/data/book.xlsx", "", "", "");
        engine_->AddDbAlias("web", "/data/page.html", "", "", "");
        engine_->AddDbAlias("dbf", "/data/dbf/*.dbf", "", "", "");
        // An alias with neither source nor path can be registered; the error comes only when a
        // statement uses it, as 36 from classification and 52 from formatting.
        engine_->AddDbAlias("void", "", "", "", "");
    }

    ClassifiedStatement classify(const std::string& statement) {
        return zelk::ClassifyStatement(engine_->Aliases(), statement);
    }
    // Turns an engine error into the small code used in the table of failures by subtracting the
    // number for code 0. An exception of another type is not caught and fails the test.
    std::int32_t codeOf(const std::string& statement) {
        try {
            classify(statement);
        } catch (const automation::EngineError& error) {
            return error.number() - zelk::EngineErrorNumber(0);
        }
        // Reached only when the statement was classified without an error; -1 equals none of the
        // expected codes, so the comparison then fails.
        return -1;
    }
    // The lookup result is dereferenced directly, so the name must be one that the constructor
    // registered.
    std::string odbcReference(const std::string& alias) {
        return engine_->OdbcExternalReference(*engine_->FindAlias(alias));
    }
    // The second argument names the alias, or the [alias].table, in whose database the statement
    // is to run. Empty means the application database.
    std::string format(std::string statement, const std::string& except = "") {
        return engine_->FormatQuery(statement, except);
    }

    // Members are built in declaration order and destroyed in reverse, so the private ini is in
    // place before the engine is made and outlives it. Keep it above the other two.
    PrivateOdbcIni ini_{odbcInst(),
                        "[pg]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\n\n"
                        "[maria]\nDriver=MariaDB Unicode\nServer=127.0.0.1\n\n"
                        "[db2]\nDriver=/opt/ibm/db2/lib/libdb2o.so\nConnectString=DATABASE=sample\n"};
    zelk::test_support::EngineFixture fixture_;
    // Must stay below fixture_, which makes the engine.
    std::shared_ptr<zelk::Tarnwick> engine_ = fixture_.makeEngine();
};

// The two parts default to empty, and the loop still compares them, so a row that omits them
// asserts that the statement is not split.
struct RouteCase {
    std::string statement;
    zelk::StatementRoute route;
    std::string runs;  // the statement as it will run
    // The alias name for statements on one alias and for writes, the bracketed alias with its
    // table for SELECT ... INTO, and empty for a distributed read.
    std::string target;
    std::string readPart = {};
    std::string writePart = {};
};

// An alias prefix is matched without regard to case and removed, and qualifiers of the one server
// or desktop alias go too, while text in quotes stays as written. A line comment becomes a block
// comment, so it cannot swallow what follows it.
TEST_F(StatementRouting, EveryRouteOfRealStatements) {
    using namespace zelk;
    std::string twelve;
    // Gives 'l1', 'l2' and so on to 'l12'. With two-digit numbers in the list, a mix-up of 'l1'
    // with 'l10' would show in the compared text.
    for (int i = 1; i <= 12; ++i) twelve += (i > 1 ? ", 'l" : "'l") + std::to_string(i) + "'";
    // The read part returns its columns in the order of the write part's question marks. In the
    // UPDATE row, "select y.v, x.k" feeds "update t set c=? where k=?": y.v goes to c and x.k to
    // the key. Write parts for a server drop the alias, those for files and desktop databases keep
    // it. The comparison is exact, double blanks included.
    const std::vector<RouteCase> cases = {
        {"PG: select * from [pg].t", kRouteOdbcAlias, "select * from t", "pg"},
        {"select a::int, ':' from [pg].t where b = '[maria].y' -- [lite].z: no", kRouteOdbcAlias,
         "select a::int, ':' from t where b = '[maria].y' /*  [lite].z: no */", "pg"},
        {"\r\n  select *\r\n    from [ Lite ].Items\r\n   where x = \"Q\"\r\n", kRouteJetAlias,
         "select *\r\n    from Items\r\n   where x = \"Q\"", "lite"},
        {"lite: select * from [Order Details]", kRouteJetAlias, "select * from [Order Details]", "lite"},
        {"txt: select * from orders o where id = 1", kRouteApplicationDatabase,
         "select * from [txt].orders o where id = 1", "txt"},
        {"select * from [txt].orders", kRouteApplicationDatabase, "select * from [txt].orders", "txt"},
        {"maria: select " + twelve, kRouteOdbcAlias, "select " + twelve, "maria"},
        {"pg: create or replace function f() returns int as $$ select 1::int; $$ language sql", kRouteOdbcAlias,
         "create or replace function f() returns int as $$ select 1::int; $$ language sql", "pg"},
        {"select t.a, u.b from [pg].t t, [lite].u u where t.k = u.k", kRouteDistributedRead,
         "select t.a, u.b from [pg].t t, [lite].u u where t.k = u.k", ""},
        {"select a into [lite].n from [pg].t", kRouteSelectIntoJet, "select a into [lite].n from [pg].t", "[lite].n",
         "select a from [pg].t", "insert into [lite].n  values()"},
        {"select a into [txt].n from [pg].t", kRouteSelectIntoFile, "select a into [txt].n from [pg].t", "[txt].n",
         "select a from [pg].t", "insert into [txt].n  values()"},
        {"select a into [maria].n from [pg].t where s = 'into [x].y'", kRouteSelectIntoOdbc,
         "select a into [maria].n from [pg].t where s = 'into [x].y'", "[maria].n",
         "select a from [pg].t where s = 'into [x].y'", "insert into n  values()"},
        {"create table [maria].n as select a from [pg].t", kRouteSelectIntoOdbc, "select a  into [maria].n from [pg].t",
         "[maria].n", "select a  from [pg].t", "insert into n  values()"},
        {"create table [lite].n as select a from [pg].t", kRouteSelectIntoJet, "select a  into [lite].n from [pg].t",
         "[lite].n", "select a  from [pg].t", "insert into [lite].n  values()"},
        {"insert into [maria].t select " + twelve + " from [pg].s", kRouteWriteIntoOdbc,
         "insert into [maria].t select " + twelve + " from [pg].s", "maria", "select " + twelve + " from [pg].s",
         "insert into t values()"},
        {"insert into [lite].t select a from [pg].s", kRouteWriteIntoJet, "insert into [lite].t select a from [pg].s",
         "lite", "select a from [pg].s", "insert into [lite].t values()"},
        {"insert into [txt].t select a from [pg].s", kRouteWriteIntoFile, "insert into [txt].t select a from [pg].s",
         "txt", "select a from [pg].s", "insert into [txt].t values()"},
        {"update [maria].t x, [pg].s y set x.c = y.v where x.k = y.k and y.n = 'a, b.c'", kRouteWriteIntoOdbc,
         "update [maria].t x, [pg].s y set x.c = y.v where x.k = y.k and y.n = 'a, b.c'", "maria",
         "select y.v, x.k from [maria].t x, [pg].s y where x.k = y.k and y.n = 'a, b.c'", "update t set c=? where k=?"},
        {"delete from [maria].t x where exists (select 1 from [pg].s y where y.k = x.k)", kRouteWriteIntoOdbc,
         "delete from [maria].t x where exists (select 1 from [pg].s y where y.k = x.k)", "maria",
         "select k from [maria].t x where exists (select 1 from [pg].s y where y.k = x.k)", "delete from t where k=?"},
        {"delete from [lite].t where exists (select 1 from [pg].s where s.k = t.k)", kRouteWriteIntoJet,
         "delete from [lite].t where exists (select 1 from [pg].s where s.k = t.k)", "lite"},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.statement);
        const ClassifiedStatement got = classify(c.statement);
        EXPECT_EQ(got.route, c.route);
        EXPECT_EQ(got.statement, c.runs);
        EXPECT_EQ(got.target, c.target);
        EXPECT_EQ(got.readPart, c.readPart);
        EXPECT_EQ(got.writePart, c.writePart);
        // A SELECT ... INTO is neither a distributed read nor a distributed write.
        const bool write = c.route >= kRouteWriteIntoFile && c.route <= kRouteWriteIntoOdbc;
        // The range test depends on the order of the route enumerators: a route placed between the
        // file and ODBC writes would be expected to have mode W.
        EXPECT_EQ(got.mode, write ? "W" : c.route == kRouteDistributedRead ? "R" : "") << int(c.route);
    }
}

TEST_F(StatementRouting, StatementsThatCannotBeRoutedGiveTheirEngineMessage) {
    // Several rows are near misses of statements routed above. A DELETE with "k in (select ...)"
    // gives 53, while the EXISTS form with y.k = x.k supplies a key to delete by. An UPDATE with
    // "set c" gives 48, while "set x.c" is routed. Code 28 covers statements that name no alias as
    // well as a prefix that disagrees with an alias in the text.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"select * from [pg].t, [nosuch].u", 44},
        {"nosuch: select 1", 44},
        {"pg: select * from [maria].t", 28},
        {"pg: select * from [pg].t, [lite].u", 28},
        {"select 1", 28},
        {"", 28},
        {"pg:", 28},
        {"drop table [pg].a, [lite].b", 46},
        {"create table [maria].n select a from [pg].t", 46},
        {"delete from [maria].t where k in (select k from [pg].s)", 53},
        {"delete [maria].t, [pg].s", 53},
        {"delete from [lite].t, [pg].s", 53},
        {"delete from [lite].t x join (select k from [pg].s where k > 1) y on x.k = y.k", 53},
        {"select a into n from [pg].t, [lite].u", 51},
        {"select 'x from [pg].t", 47},
        {"select * from [pg.t", 53},
        {"void: select 1", 36},
        {"select * from [void].t", 36},
        {"insert into [void].t select a from [pg].s", 36},
        {"update [maria].t x, [pg].s y set c = y.v where x.k = y.k", 48},
        {"txt: alter table a add b int", 43},
    };
    for (const auto& [statement, code] : cases) EXPECT_EQ(codeOf(statement), code) << statement;
}

TEST_F(StatementRouting, ExternalReferencesOfEveryKindOfAlias) {
    // The application database's own path, needed only where a statement runs in another database
    // and must reach back to it.
    const std::string appDb = fixture_.home() + "/Zelk.mdb";
    // A text table takes its extension from the alias's mask, so orders under *.txt becomes
    // [orders#TXT], and a sheet name gains a dollar sign. Names on db2 are put in capitals; those
    // on pg and maria are kept. Unlike classification, which gives 44, formatting leaves an
    // unknown alias untouched.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"select * from [txt].orders o", "select * from [Text;DATABASE=/data/txt].[orders#TXT] o"},
        {"select * from [txt].[my orders]", "select * from [Text;DATABASE=/data/txt].[my orders#TXT]"},
        {"select * from [fixed].f", "select * from [Text;FMT=Fixed;DATABASE=/data/fixed;].[f#TXT]"},
        {"select * from [lite].customers", "select * from [;DATABASE=/data/lab.db;].customers"},
        {"select * from [xls].Sheet1", "select * from [Excel 5.0;DATABASE=/data/book.xlsx;].[Sheet1$]"},
        {"select * from [web].t", "select * from [HTML Import;DATABASE=/data/page.html].t"},
        {"select * from [dbf].t", "select * from [dBase 5.0;DATABASE=/data/dbf;].t"},
        {"select * from [PG].t", "select * from " + odbcReference("pg") + "t"},
        {"select * from [maria].t", "select * from " + odbcReference("maria") + "t"},
        {"select * from [db2].sch.tab x", "select * from " + odbcReference("db2") + "SCH.TAB x"},
        {"select * from [zelk_default_dbalias].TEMP_1", "select * from TEMP_1"},
        {"select '[pg].t', \"[lite].y\" from [nosuch].t -- [txt].x",
         "select '[pg].t', \"[lite].y\" from [nosuch].t /*  [txt].x */"},
    };
    for (const auto& [statement, formatted] : cases) EXPECT_EQ(format(statement), formatted) << statement;

    // With [lite].a as the exception the statement runs inside the lite file: a loses its
    // qualifier, and b, which would be a bare name in the application database, now needs that
    // database's path.
    EXPECT_EQ(format("select * from [lite].a, [zelk_default_dbalias].b, [maria].c", "[lite].a"),
              "select * from a, [;DATABASE=" + appDb + ";].b, " + odbcReference("maria") + "c");
    EXPECT_EQ(odbcReference("pg").find("secret"), std::string::npos);
    // The first row shows that a text alias has no reference usable from a statement running on
    // pg; the second fails even in the application database, because the alias leads nowhere.
    for (const auto& [statement, except, code] : std::vector<std::tuple<std::string, std::string, std::int32_t>>{
             {"select * from [txt].x", "pg", 36}, {"select * from [void].t", "", 52}}) {
        try {
            format(statement, except);
            // Reached only if formatting returned normally. It records a failure without leaving
            // the loop, so the other row is still tried.
            ADD_FAILURE() << statement;
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), zelk::EngineErrorNumber(code)) << statement;
        }
    }
}

}  // namespace
