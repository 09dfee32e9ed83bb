// JetDB's query definitions on a desktop database: the store, its views, types, fields,
// parameters and runs.

#include "core/catalogues/jet_db.h"

#include "jet_fixture.h"

#include "ado/connection.h"
#include "ado/query_definitions.h"
#include "ado/recordset.h"
#include "ado/schema.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarnwick {
namespace {

using automation::Variant;

// The expected counts and sums below rest on these rows. For example, the quantities 5, 1, 12 and
// 3 give 20 when those below 3 are left out, tea is ordered twice, and Bob's city is Null.
// Changing a row means working these results out again.
const std::vector<std::string> kShop{
    "CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(30) NOT NULL, city VARCHAR(20))",
    "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL REFERENCES customers (id), "
    "product VARCHAR(40), qty INTEGER NOT NULL, note TEXT)",
    "INSERT INTO customers VALUES (1, 'Ann', 'Oslo'), (2, 'Bob', NULL)",
    "INSERT INTO orders VALUES (1, 1, 'tea', 5, NULL), (2, 1, 'cup', 1, NULL), (3, 2, 'tea', 12, 'rush'), "
    "(4, 2, 'pot', 3, NULL)",
};

std::string fileBytes(const std::string& path) {
    // Binary mode keeps the bytes untranslated, so two readings can be compared exactly.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

using testing::itemTexts;
using testing::rowTexts;

class JetQueriesTest : public testing::JetFileFixture {
protected:
    void SetUp() override {
        JetFileFixture::SetUp();
        path = makeFile("shop.db", kShop);
        open();
    }

    // Apart from SetUp so that a test can close the database, compare the file or let another
    // process write it, and then open it again with the same object.
    void open() {
        std::string msg;
        ASSERT_TRUE(jdb.DbOpen(path, msg)) << msg;
    }

    // A failed assertion ends this helper but not the test that called it, so the test goes on
    // without the query; the message names the query that could not be added.
    void add(const std::string& name, const std::string& sql) {
        std::string msg;
        ASSERT_TRUE(jdb.AddQuery(name, sql, msg)) << name << ": " << msg;
        EXPECT_EQ(msg, "");
    }

    // The names of the file's objects of a kind, as SQLite lists them.
    std::vector<std::string> objects(const char* type) {
        // Asks SQLite's own schema table through the connection, so the answer does not depend on
        // JetDB's lists, which are under test.
        auto rows = jdb.database()->execute(std::string("SELECT name FROM sqlite_schema WHERE type = '") + type +
                                            "' ORDER BY name");
        std::vector<std::string> names;
        // One column is selected, so a row's text is the name itself.
        for (const auto& line : rowTexts(*rows)) names.push_back(line);
        return names;
    }

    std::string path;
    JetDB jdb;
};

TEST_F(JetQueriesTest, AParameterQueryIsAStoreRowAndAPlainOneAViewOtherReadersSee) {
    add("Big orders", "SELECT * FROM orders WHERE qty >= :minqty");
    add("Customer list", "SELECT name, city FROM customers");
    // SQLite does not allow parameters in a view, so the query with :minqty exists just as a row
    // of the store, while the plain one is a view as well.
    EXPECT_EQ(objects("view"), (std::vector<std::string>{"Customer list"}));
    auto stored =
        jdb.database()->execute("SELECT name, sql, type FROM " + std::string(ado::kQueryStoreTable) + " ORDER BY name");
    EXPECT_EQ(rowTexts(*stored), (std::vector<std::string>{"Big orders|SELECT * FROM orders WHERE qty >= :minqty|0",
                                                           "Customer list|SELECT name, city FROM customers|0"}));

    // A second connection, opened by a driver string instead of JetDB, stands for another program:
    // it reads the saved query by name like a table.
    auto odbc = ado::Connection::create();
    odbc->open("DRIVER=SQLite3;Database=" + path);
    EXPECT_EQ(rowTexts(*odbc->execute("SELECT * FROM \"Customer list\" ORDER BY name")),
              (std::vector<std::string>{"Ann|Oslo", "Bob|<null>"}));

    std::string msg;
    // The name is found in another case, and the statement comes back as it was written.
    EXPECT_EQ(jdb.GetQuerySQL("big ORDERS", msg), "SELECT * FROM orders WHERE qty >= :minqty");
    EXPECT_TRUE(jdb.QueryHasParameter("Big orders", msg));
    EXPECT_FALSE(jdb.QueryHasParameter("Customer list", msg));
    // An empty message makes the False above an answer, not a failed look-up.
    EXPECT_EQ(msg, "");
}

TEST_F(JetQueriesTest, TheListHoldsStoredQueriesAndBareViewsByName) {
    // Made through the connection, past AddQuery, so this view has no row in the store; the list
    // has to bring both sources together.
    jdb.database()->execute("CREATE VIEW bare AS SELECT id FROM orders");
    add("zebra", "DELETE FROM orders WHERE qty < :q");
    add("Apple", "SELECT id FROM customers");
    std::string msg;
    auto names = jdb.GetQueryList(msg);
    ASSERT_NE(names, nullptr) << msg;
    EXPECT_EQ(itemTexts(*names), (std::vector<std::string>{"Apple", "bare", "zebra"}));
    EXPECT_EQ(jdb.GetQueryType("bare", msg), "Select");
    // Looks for the SELECT inside the answer, so the test does not settle what else the text of a
    // bare view may contain.
    EXPECT_NE(jdb.GetQuerySQL("bare", msg).find("SELECT id FROM orders"), std::string::npos);
}

TEST_F(JetQueriesTest, EachStatementHasItsTypeWordAndCrosstabsArePassedOver) {
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT * FROM orders", "Select"},
        {"SELECT product, qty INTO copied FROM orders", "MakeTable"},
        {"INSERT INTO orders (customer_id, qty) VALUES (1, 1)", "Append"},
        {"UPDATE orders SET qty = qty + 1", "Update"},
        {"DELETE FROM orders WHERE qty > 100", "Delete"},
        {"CREATE TABLE made (x INTEGER)", "DDL"},
        {"SELECT name FROM customers UNION SELECT product FROM orders", "SetOperation"},
    };
    int n = 0;
    for (const auto& [sql, word] : cases) {
        // A new name for each statement, q1 to q7, since adding a name that exists is refused.
        const std::string name = "q" + std::to_string(++n);
        add(name, sql);
        std::string msg;
        EXPECT_EQ(jdb.GetQueryType(name, msg), word) << sql;
        EXPECT_EQ(msg, "");
    }
    std::string msg;
    // TRANSFORM and EXEC statements are refused when they are added, with a message that names the
    // kind of query, instead of being stored.
    EXPECT_FALSE(
        jdb.AddQuery("cross", "TRANSFORM Sum(qty) SELECT product FROM orders GROUP BY product PIVOT customer_id", msg));
    EXPECT_NE(msg.find("Crosstab queries"), std::string::npos) << msg;
    EXPECT_FALSE(jdb.AddQuery("through", "EXEC sp_who", msg));
    EXPECT_NE(msg.find("Pass-through queries"), std::string::npos) << msg;
}

TEST_F(JetQueriesTest, FieldsOfAJoinComeFromTheirOriginColumns) {
    // The parameter :least is given no value in this test: the fields have to be found without
    // running the query.
    add("Who ordered",
        "SELECT c.name, o.product, o.qty, o.note, o.qty * 2 AS twice FROM orders o "
        "JOIN customers c ON c.id = o.customer_id WHERE o.qty > :least");
    std::string msg;
    auto fields = jdb.GetQueryFields("Who ordered", msg);
    ASSERT_NE(fields, nullptr) << msg;
    // The cells are name, type, size, required and position from 0. A plain column takes type,
    // size and NOT NULL from its table, so c.name is Text, 30, True. The expression twice has no
    // such column and falls back to Memo, 0, False.
    EXPECT_EQ(rowTexts(*fields),
              (std::vector<std::string>{"name|Text|30|True|0", "product|Text|40|False|1", "qty|Long|4|True|2",
                                        "note|Memo|0|False|3", "twice|Memo|0|False|4"}));
    add("Clean up", "DELETE FROM orders WHERE note IS NULL");
    // A DELETE yields no columns, which gives an empty view and not null; the view keeps its own
    // five columns.
    fields = jdb.GetQueryFields("Clean up", msg);
    ASSERT_NE(fields, nullptr) << msg;
    EXPECT_EQ(fields->recordCount(), 0);
    EXPECT_EQ(fields->fields().count(), 5u);
}

TEST_F(JetQueriesTest, UpdateReplacesTheViewAndDeleteRemovesBoth) {
    add("Cities", "SELECT city FROM customers");
    std::string msg;
    ASSERT_TRUE(jdb.UpdateQuery("CITIES", "SELECT name, city FROM customers WHERE city IS NOT NULL", msg)) << msg;
    // The view itself has changed: it now has two columns, and Bob is left out because his city is
    // Null.
    EXPECT_EQ(rowTexts(*jdb.database()->execute("SELECT * FROM Cities")), (std::vector<std::string>{"Ann|Oslo"}));
    EXPECT_EQ(jdb.GetQuerySQL("Cities", msg), "SELECT name, city FROM customers WHERE city IS NOT NULL");

    // with a parameter it can be no view any more
    ASSERT_TRUE(jdb.UpdateQuery("Cities", "SELECT city FROM customers WHERE name = :who", msg)) << msg;
    // The old view has to go when the new statement cannot be one; otherwise other readers would
    // still get the former rows under this name.
    EXPECT_TRUE(objects("view").empty());
    EXPECT_TRUE(jdb.QueryHasParameter("Cities", msg));

    // Without the parameter the query can be a view again, so the update has to create one, not
    // just replace one.
    ASSERT_TRUE(jdb.UpdateQuery("Cities", "SELECT city FROM customers", msg)) << msg;
    EXPECT_EQ(objects("view"), (std::vector<std::string>{"Cities"}));
    // Found in another case; both the view and the store's row are gone afterwards, as the schema
    // and the list show.
    ASSERT_TRUE(jdb.DeleteQuery("cities", msg)) << msg;
    EXPECT_TRUE(objects("view").empty());
    auto names = jdb.GetQueryList(msg);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count(), 0u);
}

TEST_F(JetQueriesTest, RefusedStatementsAndNamesChangeNothingInTheFile) {
    add("Kept", "SELECT * FROM orders");
    // DbClose writes its message through a reference, so it needs a string that exists. This one
    // lives until the statement ends, long enough as the message is not read. The database is
    // closed so that the bytes are taken at rest.
    jdb.DbClose(*std::make_unique<std::string>());
    const std::string before = fileBytes(path);
    open();
    // The refused names clash in any case: ORDERS with the table orders, kept with the query Kept.
    // The last statement lacks the semicolon that ends a PARAMETERS clause.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"add", "Bad", "SELECT * FROM nothere"},
        {"add", "Bad", "SELECT qty FROM orders; DELETE FROM orders"},
        {"add", "Bad", "SELECT * FROM orders WHERE"},
        {"add", "ORDERS", "SELECT 1"},
        {"add", "kept", "SELECT 1"},
        {"add", "sqlite_mine", "SELECT 1"},
        {"update", "Kept", "SELECT nope FROM orders"},
        {"update", "Kept", "PARAMETERS x Long SELECT 1"},
    };
    // Texts are matched to the cases above by position, so a case added or moved there needs the
    // same change here.
    const char* expected[] = {
        "no such table: nothere",        "one statement", "incomplete input",     "Object 'ORDERS' already exists.",
        "Object 'kept' already exists.", "reserved",      "no such column: nope", "Syntax error in PARAMETER clause."};
    std::size_t i = 0;
    for (const auto& [what, name, sql] : cases) {
        std::string msg;
        // The first word of the case picks the member; both take the same arguments.
        const bool done = std::string(what) == "add" ? jdb.AddQuery(name, sql, msg) : jdb.UpdateQuery(name, sql, msg);
        EXPECT_FALSE(done) << sql;
        EXPECT_NE(msg.find(expected[i++]), std::string::npos) << sql << ": " << msg;
    }
    std::string msg;
    EXPECT_EQ(jdb.GetQuerySQL("Kept", msg), "SELECT * FROM orders");
    // Closed again before the bytes are compared, so that both readings are of a closed file.
    jdb.DbClose(msg);
    EXPECT_EQ(fileBytes(path), before);
}

TEST_F(JetQueriesTest, DeclaredParametersTakeTypedValuesUsedByTheRun) {
    // The bracketed name holds a space and is written the same way in the clause and in the
    // condition; the parameter is listed without brackets.
    add("Big orders", "PARAMETERS [Min qty] Long; SELECT id, qty FROM orders WHERE qty >= [Min qty] ORDER BY id");
    std::string msg;
    auto parameters = jdb.GetQueryParameters("Big orders", msg);
    ASSERT_NE(parameters, nullptr) << msg;
    // The cells are name, direction, type and value; the value is Null until one is set.
    EXPECT_EQ(rowTexts(*parameters), (std::vector<std::string>{"Min qty|Input|Long|<null>"}));

    // An unlikely start value: it is still there after the refused run and after the SELECT, which
    // shows that neither writes a count.
    std::int64_t affected = -7;
    EXPECT_EQ(jdb.RunQuery("Big orders", affected, msg), nullptr);
    EXPECT_EQ(msg, "Too few parameters. Expected 1.");

    automation::Collection names;
    // Names and values are two collections matched by position; the name is found in another case.
    names.add(Variant("min QTY"));
    automation::Collection values;
    // "abc" cannot become a Long, so the value is refused when it is set and not when the query
    // runs.
    values.add(Variant("abc"));
    EXPECT_FALSE(jdb.SetQueryInputParam("Big orders", names, values, msg));
    EXPECT_EQ(msg, "Data type mismatch in parameter 'Min qty'.");

    values.clear();
    values.add(Variant("5"));
    ASSERT_TRUE(jdb.SetQueryInputParam("Big orders", names, values, msg)) << msg;
    auto rows = jdb.RunQuery("Big orders", affected, msg);
    ASSERT_NE(rows, nullptr) << msg;
    // With a minimum of 5, orders 1 and 3 remain, with quantities 5 and 12; 1 and 3 are too small.
    EXPECT_EQ(rowTexts(*rows), (std::vector<std::string>{"1|5", "3|12"}));
    EXPECT_EQ(rows->absolutePosition(), 1);
    EXPECT_EQ(affected, -7);
    // The value stays with the query after the run, so a later run would use it again.
    EXPECT_EQ(rowTexts(*jdb.GetQueryParameters("Big orders", msg)), (std::vector<std::string>{"Min qty|Input|Long|5"}));

    // values still holds one item, so the counts match and the unknown name is what fails.
    automation::Collection unknown;
    unknown.add(Variant("nobody"));
    EXPECT_FALSE(jdb.SetQueryInputParam("Big orders", unknown, values, msg));
    EXPECT_EQ(msg, "Item not found in this collection.");
}

TEST_F(JetQueriesTest, AnActionQueryCountsItsRowsAndASelectGivesACopy) {
    add("Mark", "UPDATE orders SET note = 'seen' WHERE customer_id = 2 OR qty = 1");
    std::string msg;
    std::int64_t affected = -1;
    // Null is also the normal result of an action query; the empty msg and the count tell that it
    // ran.
    EXPECT_EQ(jdb.RunQuery("Mark", affected, msg), nullptr);
    EXPECT_EQ(msg, "");
    // Orders 3 and 4 belong to customer 2, and order 2 has quantity 1: three rows.
    EXPECT_EQ(affected, 3);
    add("All", "SELECT id, note FROM orders ORDER BY id");
    auto rows = jdb.RunQuery("All", affected, msg);
    ASSERT_NE(rows, nullptr) << msg;
    EXPECT_FALSE(rows->eof());
    EXPECT_EQ(rows->fields()["id"].value().toInt32(), 1);
    // The second line is order 2, which the update has marked, so the SELECT sees the changed
    // rows.
    EXPECT_EQ(rowTexts(*rows)[1], "2|seen");
    // OpenRecordset takes no action query, while RunQuery above ran the same one.
    EXPECT_EQ(jdb.OpenRecordset("Mark", msg), nullptr);
    EXPECT_EQ(msg, "Invalid operation.");
}

// SQLite counts no changes for CREATE TABLE ... AS: the count is that of the rows made. A second
// run finds its table made and replaces it only when asked to.
TEST_F(JetQueriesTest, AMakeTableQueryCountsTheRowsItMadeAndReplacesItsTableOnlyWhenAsked) {
    add("Keep tea", "PARAMETERS [what] Text; SELECT id, qty INTO [Tea orders] FROM orders WHERE product = [what]");
    std::string msg;
    EXPECT_EQ(jdb.GetQueryType("Keep tea", msg), "MakeTable");
    // Adding the query has not run it, so the table Tea orders does not exist yet.
    EXPECT_EQ(MadeTableInTheWay(jdb, "Keep tea", msg), "");
    automation::Collection names;
    names.add(Variant("what"));
    automation::Collection values;
    values.add(Variant("tea"));
    ASSERT_TRUE(jdb.SetQueryInputParam("Keep tea", names, values, msg)) << msg;
    std::int64_t affected = -1;
    EXPECT_EQ(jdb.RunQuery("Keep tea", affected, msg), nullptr);
    EXPECT_EQ(msg, "");
    // Orders 1 and 3 are for tea.
    EXPECT_EQ(affected, 2);

    // the table is there: named as the file names it, whatever case the query writes
    jdb.database()->execute("DELETE FROM orders WHERE id = 1");
    EXPECT_EQ(MadeTableInTheWay(jdb, "keep TEA", msg), "Tea orders");
    // Set back so that the check after the refused run shows the count untouched.
    affected = -1;
    EXPECT_EQ(jdb.RunQuery("Keep tea", affected, msg), nullptr);
    EXPECT_EQ(msg, "Table 'Tea orders' already exists.");
    EXPECT_EQ(affected, -1);
    // Order 1 has been deleted from orders but is still in the made table, so the refused run left
    // the old rows alone.
    EXPECT_EQ(rowTexts(*jdb.SQLRead("SELECT id FROM [Tea orders] ORDER BY id", msg)),
              (std::vector<std::string>{"1", "3"}));
    // The last argument allows the table to be replaced. The parameter keeps the value set before
    // the first run, and just order 3 is left for tea, so one row is made.
    EXPECT_EQ(jdb.RunQuery("Keep tea", affected, msg, true), nullptr);
    EXPECT_EQ(msg, "");
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(rowTexts(*jdb.SQLRead("SELECT id FROM [Tea orders]", msg)), std::vector<std::string>{"3"});

    // other queries have no table in the way
    add("All", "SELECT id FROM orders");
    EXPECT_EQ(MadeTableInTheWay(jdb, "All", msg), "");
    EXPECT_EQ(msg, "");
    // "" is also the answer when nothing is in the way; a missing query differs by its message.
    EXPECT_EQ(MadeTableInTheWay(jdb, "nothing", msg), "");
    EXPECT_EQ(msg, "Cannot find Query nothing");
}

// A file the user may only read: its queries are listed and run, and every change says why it
// cannot be made. The user is a process of its own that may not write the file (a test run as
// root hands the file to "nobody", as root may write any file).
TEST_F(JetQueriesTest, TheQueriesOfAReadOnlyFileCannotBeChangedAndSaySo) {
    add("All", "SELECT id FROM orders");
    std::string msg;
    // Closed before the file is copied, so that the copy is complete, and before the fork, since
    // an open SQLite connection must not be carried into a child process.
    ASSERT_TRUE(jdb.DbClose(msg));
    // a folder that every user may pass through, below the system's temporary folder
    namespace fs = std::filesystem;
    std::string shared = (fs::temp_directory_path() / "jetdb-read-only-XXXXXX").string();
    // mkdtemp replaces the six X in place, so shared holds the real folder name from here on and
    // paths below it can be built.
    ASSERT_NE(::mkdtemp(shared.data()), nullptr);
    const std::string readOnly = shared + "/shop.db";
    fs::copy_file(path, readOnly);
    // Others may pass through the folder but not list it. The owner keeps the right to write,
    // which remove_all needs at the end.
    fs::permissions(shared, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string why = " the database file " + readOnly + " is read-only.";
    // A process cannot take back the user it has given up, so the change is made in a child and
    // the test process keeps its own rights.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group is changed first: after setuid the process would no longer have the right to
        // change it. The codes 100 and 101 stand for a failed preparation and are far above the
        // few faults counted below.
        if (getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(100);
        JetDB reader;
        std::string error;
        if (!reader.DbOpen(readOnly, error)) _exit(101);
        int faults = 0;
        // A GoogleTest failure recorded in the child would not reach the parent, so mismatches are
        // printed to the error stream and counted for the exit status.
        const auto expectRefusal = [&](bool done, const std::string& expected) {
            if (done || error != expected) {
                std::fprintf(stderr, "got \"%s\", wanted \"%s\"\n", error.c_str(), expected.c_str());
                ++faults;
            }
        };
        expectRefusal(reader.AddQuery("More", "SELECT 1", error), "The query cannot be added:" + why);
        expectRefusal(reader.UpdateQuery("All", "SELECT 2", error), "The query cannot be updated:" + why);
        expectRefusal(reader.DeleteQuery("All", error), "The query cannot be deleted:" + why);
        std::int64_t affected = 0;
        // Reading still works on the same object after three refusals: the query runs, and its
        // statement is the one added at the start.
        if (!reader.RunQuery("All", affected, error) || reader.GetQuerySQL("All", error) != "SELECT id FROM orders")
            ++faults;
        // Ends the child here, so it does not go on with the remaining tests, and skips exit
        // handlers and the flushing of output buffers copied from the parent.
        _exit(faults);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Removed after the child has ended, as it reads the copy, and before the assertions, so that
    // a failure leaves no folder behind.
    fs::remove_all(shared);
    // The exit status has a meaning just for a process that ended by itself, so this has to hold
    // before it is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(JetQueriesTest, OutputParametersOfStoreRowsAreCountedAndGiveTheirValues) {
    add("first", "SELECT 1");  // makes the store
    // Written straight into the store, because the parameter list with its directions is part of
    // the row and not of the statement.
    jdb.database()->execute(
        "INSERT INTO " + std::string(ado::kQueryStoreTable) +
        " VALUES ('Totals', 'SELECT sum(qty) AS total FROM orders WHERE qty >= :floor', 0, "
        "'[{\"name\":\"floor\",\"type\":4,\"direction\":3},{\"name\":\"result\",\"type\":4,\"direction\":2}]')");
    std::string msg;
    std::int32_t in = -1;
    std::int32_t out = -1;
    ASSERT_TRUE(jdb.GetQueryParamCount("Totals", in, out, msg)) << msg;
    // The direction of floor is 3, both in and out, so it is counted on both sides; result, with
    // direction 2, counts as output. That gives 1 and 2.
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 2);

    automation::Collection names;
    names.add(Variant("floor"));
    names.add(Variant("result"));
    automation::Collection values;
    values.add(Variant("3"));
    // A value is given for the output parameter too, and the call accepts it, but it does not come
    // back below.
    values.add(Variant("99"));
    ASSERT_TRUE(jdb.SetQueryInputParam("Totals", names, values, msg)) << msg;
    std::int64_t affected = 0;
    auto rows = jdb.RunQuery("Totals", affected, msg);
    ASSERT_NE(rows, nullptr) << msg;
    // 5 + 12 + 3 = 20: the floor of 3 leaves out the order with quantity 1.
    EXPECT_EQ(rowTexts(*rows), (std::vector<std::string>{"20"}));

    std::shared_ptr<automation::Collection> outNames;
    std::shared_ptr<automation::Collection> outValues;
    ASSERT_TRUE(jdb.GetQueryOutputParam("Totals", outNames, outValues, msg)) << msg;
    EXPECT_EQ(itemTexts(*outNames), (std::vector<std::string>{"floor", "result"}));
    ASSERT_EQ(outValues->count(), 2u);
    EXPECT_EQ(outValues->begin()->toInt32(), 3);
    // The names show that this is result: it is Null, not 99, while floor returns the 3 it was
    // given as a number.
    EXPECT_TRUE(std::next(outValues->begin())->isNull());

    ASSERT_TRUE(jdb.GetQueryOutputParam("first", outNames, outValues, msg));
    // A query without parameters succeeds with an empty collection.
    EXPECT_EQ(outNames->count(), 0u);
}

TEST_F(JetQueriesTest, AMissingQueryIsNamedByEveryMember) {
    std::string msg;
    std::int64_t affected = 0;
    // Each function returns true when its member answers in its own way for a missing query: an
    // empty text, null, False or no value. They capture msg and affected by reference, so the loop
    // can check the message after each call.
    const std::vector<std::function<bool()>> failures{
        [&] { return jdb.GetQuerySQL("X", msg).empty(); },
        [&] { return jdb.GetQueryFields("X", msg) == nullptr; },
        [&] { return jdb.GetQueryParameters("X", msg) == nullptr; },
        [&] { return jdb.GetQueryType("X", msg).empty(); },
        [&] { return jdb.RunQuery("X", affected, msg) == nullptr; },
        [&] { return !jdb.QueryHasParameter("X", msg); },
        [&] { return !jdb.DeleteQuery("X", msg); },
        [&] { return !jdb.UpdateQuery("X", "SELECT 1", msg); },
        [&] { return !jdb.FindQueryDef("X", msg).has_value(); },
        // the parameter members report the message and True
        [&] {
            std::int32_t in = 0, out = 0;
            return jdb.GetQueryParamCount("X", in, out, msg);
        },
        [&] { return jdb.SetQueryInputParam("X", {}, {}, msg); },
        [&] {
            std::shared_ptr<automation::Collection> names, values;
            // The collection has to be made even though the query is missing, so a caller can
            // count its items without a test for null.
            return jdb.GetQueryOutputParam("X", names, values, msg) && names && names->count() == 0;
        },
    };
    for (std::size_t i = 0; i < failures.size(); ++i) {
        // Cleared before each call; otherwise the text of the previous one would pass for this
        // one's.
        msg.clear();
        EXPECT_TRUE(failures[i]()) << i;
        EXPECT_EQ(msg, "Cannot find Query X") << i;
    }
}

TEST_F(JetQueriesTest, AFileWithoutStoreIsReadWithoutBeingWritten) {
    std::string msg;
    jdb.DbClose(msg);
    const std::string plain = makeFile("plain.db", {"CREATE TABLE t (x INTEGER)", "CREATE VIEW v AS SELECT x FROM t"});
    // Taken before the file is opened, so a store made while opening would show as well.
    const std::string before = fileBytes(plain);
    JetDB reader;
    ASSERT_TRUE(reader.DbOpen(plain, msg)) << msg;
    auto names = reader.GetQueryList(msg);
    ASSERT_NE(names, nullptr) << msg;
    EXPECT_EQ(itemTexts(*names), (std::vector<std::string>{"v"}));
    EXPECT_NE(reader.GetQueryFields("v", msg), nullptr) << msg;
    std::int64_t affected = 0;
    // The view has no store row, yet its fields can be read and it can be run.
    EXPECT_NE(reader.RunQuery("v", affected, msg), nullptr) << msg;
    reader.DbClose(msg);
    // Listing, describing and running have not added the store to the file.
    EXPECT_EQ(fileBytes(plain), before);

    const std::string empty = makeFile("empty.db", {"CREATE TABLE t (x INTEGER)"});
    // The same object may open another file because it was closed before; while open it would
    // refuse.
    ASSERT_TRUE(reader.DbOpen(empty, msg)) << msg;
    names = reader.GetQueryList(msg);
    ASSERT_NE(names, nullptr) << msg;
    // No queries give an empty collection, while null stands for a failure.
    EXPECT_EQ(names->count(), 0u);
}

// The queries are in the file: a process of its own writes them, this one reads them.
TEST_F(JetQueriesTest, QueriesWrittenByAnotherProcessAreThere) {
    std::string msg;
    // Closed before the fork, so that the child inherits no open SQLite connection and the later
    // open reads the file anew.
    jdb.DbClose(msg);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        JetDB writer;
        std::string error;
        // The chain stops at the first step that fails, and closing counts as a step, so exit
        // status 0 means that both queries were written and the file was closed.
        const bool written =
            writer.DbOpen(path, error) &&
            writer.AddQuery("Big orders", "PARAMETERS [Min qty] Long; SELECT * FROM orders WHERE qty >= [Min qty]",
                            error) &&
            writer.AddQuery("Customer list", "SELECT name FROM customers", error) && writer.DbClose(error);
        _exit(written ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child settles the order: the file is opened again after the writer has
    // ended.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    open();
    auto names = jdb.GetQueryList(msg);
    ASSERT_NE(names, nullptr) << msg;
    EXPECT_EQ(itemTexts(*names), (std::vector<std::string>{"Big orders", "Customer list"}));
    // The declaration, with its name and type, has travelled with the file; no value was set, so
    // it is Null.
    EXPECT_EQ(rowTexts(*jdb.GetQueryParameters("Big orders", msg)),
              (std::vector<std::string>{"Min qty|Input|Long|<null>"}));
}

// No table list of the program shows the store: the provider's rowsets through both roads
// and JetDB's own list; the stored queries that are no views are the database's procedures.
TEST_F(JetQueriesTest, TheStoreIsInNoTableList) {
    add("Big orders", "SELECT * FROM orders WHERE qty >= :minqty");
    add("Customer list", "SELECT name FROM customers");
    std::string msg;
    auto tables = jdb.GetTableList(msg);
    ASSERT_NE(tables, nullptr) << msg;
    EXPECT_EQ(itemTexts(*tables), (std::vector<std::string>{"customers", "orders"}));

    auto odbc = ado::Connection::create();
    odbc->open("DRIVER=SQLite3;Database=" + path);
    // The store is there with both rows and can be read by name, so its absence from the lists
    // below is not for want of a table.
    EXPECT_EQ(odbc->execute("SELECT count(*) FROM " + std::string(ado::kQueryStoreTable))
                  ->fields()[std::size_t{0}]
                  .value()
                  .toInt32(),
              2);
    // The same checks run over the connection JetDB uses and the one opened by a driver string.
    for (const auto& connection : {jdb.database(), odbc}) {
        auto rows = connection->openSchema(ado::adSchemaTables);
        std::vector<std::string> names;
        for (; !rows->eof(); rows->moveNext()) names.push_back(rows->fields()["TABLE_NAME"].value().textOrEmpty());
        // Sorted here so that the order of the rowset does not matter. Capitals sort before small
        // letters, which puts "Customer list" ahead of "customers"; the view is expected among the
        // tables.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Customer list", "customers", "orders"}));
        // The third restriction is the table's name: even when asked for by name, the store shows
        // no columns.
        EXPECT_EQ(rowTexts(*connection->openSchema(ado::adSchemaColumns,
                                                   {Variant(), Variant(), Variant(ado::kQueryStoreTable)}))
                      .size(),
                  0u);
    }
    auto procedures = jdb.database()->openSchema(ado::adSchemaProcedures);
    ASSERT_FALSE(procedures->eof());
    EXPECT_EQ(procedures->fields()["PROCEDURE_NAME"].value().textOrEmpty(), "Big orders");
    EXPECT_EQ(procedures->fields()["PROCEDURE_DEFINITION"].value().textOrEmpty(),
              "SELECT * FROM orders WHERE qty >= :minqty");
    // One procedure and no more: Customer list is a view, so it is not listed a second time here.
    procedures->moveNext();
    EXPECT_TRUE(procedures->eof());
}

}  // namespace
}  // namespace tarnwick
