/*
 * Passes statements with bracketed external references to jet::resolveStatement and runs the
 * returned SQL on the same connection. The returned object keeps the other database attached while
 * it lives and detaches it when it goes, so it must outlive the running of its SQL. Tests that
 * look at the state afterwards therefore hold it in an inner block. Failing statements are checked
 * by their message and by the number of databases still attached.
 */
#include <gtest/gtest.h>

#include "file_fixture.h"
#include "jet/error.h"
#include "jet/statement_resolver.h"
#include "sqlite_fixture.h"

namespace {

using jet::testing::exec;
using jet::testing::rowsOf;

// Each test starts with customers in the application database and orders in a second file. The
// connection that fills the second file is local to the constructor, so it is closed before a test
// refers to that file.
class ResolverTest : public ::testing::Test {
protected:
    ResolverTest() {
        exec(db.get(),
             "CREATE TABLE customers(id INTEGER, name TEXT); INSERT INTO customers VALUES (1,'Ann'),(2,'Bob')");
        auto other = jet::testing::openDatabase(otherFile);
        exec(other.get(),
             "CREATE TABLE orders(id INTEGER, customer INTEGER, total REAL);"
             "INSERT INTO orders VALUES (10,1,5.5),(11,2,7),(12,1,1)");
    }

    // The main database is listed too, so "1" means that nothing else is attached.
    std::string attachedCount() { return rowsOf(db.get(), "SELECT count(*) FROM pragma_database_list"); }

    // Runs the statement as well as resolving it, so a failure in either step comes back as text.
    // The resolved object is destroyed on leaving the try block, which lets callers count the
    // attached databases straight afterwards.
    std::string errorOf(const std::string& statement) {
        try {
            auto resolved = jet::resolveStatement(db.get(), statement);
            rowsOf(db.get(), resolved.sql);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }

    // The order matters: the paths below are built from folder, and db, declared last, is
    // destroyed first, so the connection is closed before the folder object goes.
    jet::testing::TempFolder folder;
    std::string otherFile = (folder.path() / "other.sqlite").string();
    jet::testing::SqlitePtr db = jet::testing::openDatabase((folder.path() / "app.mdb").string());
};

TEST_F(ResolverTest, AttachesADatabaseFileForTheStatementOnly) {
    {
        // Order 12 with a total of 1 fails the condition, which leaves order 10 for Ann and 11 for
        // Bob. The 7 reads as 7.0 because the column is REAL.
        auto resolved = jet::resolveStatement(
            db.get(), "SELECT c.name, orders.total FROM customers c INNER JOIN [;DATABASE=" + otherFile +
                          ";].orders ON orders.customer = c.id WHERE orders.total > 2 ORDER BY orders.id");
        EXPECT_EQ(rowsOf(db.get(), resolved.sql), "Ann|5.5\nBob|7.0");
        EXPECT_EQ(attachedCount(), "2");
    }
    EXPECT_EQ(attachedCount(), "1");
}

TEST_F(ResolverTest, SelectIntoAnotherDatabaseFileWithTop) {
    {
        // Descending order puts Bob before Ann, so TOP 1 must keep Bob. The block ends before the
        // file is opened again, so the result is read through a fresh connection after the detach.
        auto resolved = jet::resolveStatement(
            db.get(), "SELECT TOP 1 name INTO [;DATABASE=" + otherFile + ";].best FROM customers ORDER BY name DESC");
        exec(db.get(), resolved.sql);
    }
    auto other = jet::testing::openDatabase(otherFile);
    EXPECT_EQ(rowsOf(other.get(), "SELECT * FROM best"), "Bob");
}

TEST_F(ResolverTest, ReferencesInsideQuotedTextStayText) {
    auto resolved = jet::resolveStatement(db.get(), "SELECT '[;DATABASE=/x;].t' FROM customers WHERE id = 1");
    EXPECT_EQ(rowsOf(db.get(), resolved.sql), "[;DATABASE=/x;].t");
    // With no real reference there is nothing to attach, and so nothing for the guard to undo.
    EXPECT_TRUE(resolved.guard.empty());
}

TEST_F(ResolverTest, BadReferencesGiveClearErrorsAndLeaveNothingAttached) {
    const std::string missing = (folder.path() / "missing.db").string();
    const std::string xls = (folder.path() / "book.xlsx").string();
    EXPECT_NE(errorOf("SELECT * FROM [;DATABASE=" + missing + ";].t").find("missing.db does not exist"),
              std::string::npos);
    // The first source exists and the second does not, so anything attached for the first has to
    // be released too. The count at the end of the test would show a leftover.
    EXPECT_NE(errorOf("SELECT * FROM [;DATABASE=" + otherFile + ";].orders o, [;DATABASE=" + missing + ";].t")
                  .find("does not exist"),
              std::string::npos);
    EXPECT_NE(errorOf("SELECT * FROM [ODBC;DSN=x;UID=u;PWD=hidden.t").find("never closed"), std::string::npos);
    EXPECT_NE(errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + xls + ";].[S$]").find("does not exist"),
              std::string::npos);
    EXPECT_NE(errorOf("SELECT * FROM [Lotus WK3;DATABASE=/tmp/x.wk3;].t").find("Lotus WK3 files are not supported"),
              std::string::npos);
    EXPECT_NE(errorOf("SELECT * FROM [Paradox 5.X;DATABASE=/tmp;].t").find("not supported"), std::string::npos);
    EXPECT_NE(errorOf("SELECT * FROM [Text;DATABASE=" + folder.str() + "].").find("names no table"), std::string::npos);
    EXPECT_NE(errorOf("SELECT * INTO [HTML Import;DATABASE=" + folder.str() + "/x.html].t FROM customers")
                  .find("cannot be created"),
              std::string::npos);
    EXPECT_EQ(attachedCount(), "1");
}

TEST_F(ResolverTest, CredentialsStayOutOfErrorsSchemasAndNames) {
    const std::string statement =
        "SELECT * FROM [ODBC;DSN=tarnwick_no_such_dsn;DATABASE=db1;UID=agent7;PWD=Sw0rdf1sh].orders";
    const std::string message = errorOf(statement);
    // The source name must stay in the message to tell which connection failed, while the user
    // name and password from the same reference must not appear.
    EXPECT_NE(message.find("DSN=tarnwick_no_such_dsn"), std::string::npos) << message;
    EXPECT_EQ(message.find("Sw0rdf1sh"), std::string::npos) << message;
    EXPECT_EQ(message.find("agent7"), std::string::npos) << message;
    EXPECT_EQ(attachedCount(), "1");
}

TEST_F(ResolverTest, SetupRunsThroughAnyRunnerAndTearsDown) {
    std::vector<std::string> ran;
    // Stands in for the connection: setup and teardown statements are recorded and then executed.
    // It refers to ran and db, which both outlive the resolved object in the block below.
    auto runner = [&](const std::string& sql) {
        ran.push_back(sql);
        exec(db.get(), sql);
    };
    {
        auto resolved = jet::resolveStatement(runner, "SELECT count(*) FROM [;DATABASE=" + otherFile + ";].orders");
        EXPECT_EQ(rowsOf(db.get(), resolved.sql), "3");
    }
    // An assertion that stops the test, because the next lines index both entries. The DETACH is
    // recorded only when the block above ends.
    ASSERT_EQ(ran.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins this way.
    EXPECT_EQ(ran[0].rfind("ATTACH DATABASE '", 0), 0u);
    EXPECT_EQ(ran[1].rfind("DETACH DATABASE jet_src", 0), 0u);
}

TEST_F(ResolverTest, InsideATransactionNothingCanBeAttached) {
    exec(db.get(), "BEGIN");
    EXPECT_NE(errorOf("SELECT count(*) FROM [;DATABASE=" + otherFile + ";].orders").find("inside a transaction"),
              std::string::npos);
    exec(db.get(), "ROLLBACK");
    EXPECT_EQ(attachedCount(), "1");
}

TEST_F(ResolverTest, TooManySourcesIsAClearError) {
    std::string statement = "SELECT 1";
    // Eleven files, f0.db to f10.db, are one more than the ten SQLite attaches by default. Those
    // attached before the failure must be released again.
    for (int i = 0; i < 11; ++i) {
        const std::string file = (folder.path() / ("f" + std::to_string(i) + ".db")).string();
        jet::testing::openDatabase(file);
        // The temporary connection lives until the end of this line, long enough for exec to use
        // its pointer, and is closed before the resolver needs the file.
        exec(jet::testing::openDatabase(file).get(), "CREATE TABLE IF NOT EXISTS t(a)");
        statement += ", (SELECT count(*) FROM [;DATABASE=" + file + ";].t)";
    }
    EXPECT_NE(errorOf(statement).find("too many attached databases"), std::string::npos);
    EXPECT_EQ(attachedCount(), "1");
}

}  // namespace
