// The chosen-data transfer reads its source for a whole set of control rows by one statement,
// the control rows' values bound to its markers, and finds for each control row what the
// source statement finds for it alone: keys the source lacks, repeated control rows, several
// source rows for one key, composite keys with quotes, semicolons and markers in their text.

#include <gtest/gtest.h>

#include <algorithm>

#include "key_set_read.h"
#include "transfer_roads.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

struct FormCase {
    const char* statement;
    bool inSets;
};

TEST(KeySetStatement, OnlyPlainNamesWithMarkersInTheConditionGoInSets) {
    const FormCase cases[] = {
        {"SELECT a, b FROM t WHERE id = ?", true},
        {"select t.a, \"b c\" AS x, [d] e FROM t JOIN u ON t.id = u.id WHERE(t.k1 = ? AND t.k2 = ?)", true},
        {"SELECT DISTINCT * FROM t WHERE id = ?", true},
        {"SELECT a FROM t WHERE id = ? AND b = (SELECT max(b) FROM u WHERE u.id = ? ORDER BY 1)", true},
        {"SELECT a FROM t WHERE id = ? ORDER BY a", false},
        {"SELECT a FROM t WHERE id = ? GROUP BY a", false},
        {"SELECT a FROM t WHERE id = ? LIMIT 1", false},
        {"SELECT a FROM t WHERE id = ? UNION SELECT a FROM u WHERE id = ?", false},
        {"SELECT count(*) FROM t WHERE id = ?", false},
        {"SELECT a + 1 FROM t WHERE id = ?", false},
        {"SELECT a, ? FROM t WHERE id = ?", false},
        {"SELECT a FROM t", false},
        {"SELECT a FROM t WHERE id = 1", false},
        {"SELECT a FROM t WHERE id = '?'", false},
        {"SELECT a FROM t WHERE id = {fn ucase(?)}", false},
        {"SELECT a FROM t WHERE id = ?; DELETE FROM t", false},
        {"SELECT a INTO u FROM t WHERE id = ?", false},
        {"SELECT a FROM t WHERE name = 'x", false},
        {"UPDATE t SET a = 1 WHERE id = ?", false},
    };
    for (const FormCase& c : cases) EXPECT_EQ(KeySetStatement::parse(c.statement).has_value(), c.inSets) << c.statement;
}

TEST(KeySetStatement, TheSetStatementTellsEachRowsControlRow) {
    const std::optional<KeySetStatement> statement =
        KeySetStatement::parse("SELECT a, b FROM t WHERE(k = ? AND j = ?)");
    ASSERT_TRUE(statement);
    EXPECT_EQ(statement->markers(), 2u);
    EXPECT_EQ(statement->keysPerStatement(), 500);
    EXPECT_EQ(
        statement->forKeys(3),
        "SELECT a, b, CASE WHEN ((k = ? AND j = ?)) THEN 0 WHEN ((k = ? AND j = ?)) THEN 1 WHEN ((k = ? AND j = ?)) "
        "THEN 2 END AS tarnwick_key_row FROM t WHERE (((k = ? AND j = ?)) OR (((k = ? AND j = ?)) OR ((k = ? AND j "
        "= ?)))) ORDER BY tarnwick_key_row");
    const std::optional<KeySetStatement> byOneColumn = KeySetStatement::parse("SELECT a FROM t WHERE (t.\"k\" = ?)");
    ASSERT_TRUE(byOneColumn);
    EXPECT_EQ(byOneColumn->forKeys(2),
              "SELECT a, CASE WHEN ((t.\"k\" = ?)) THEN 0 WHEN ((t.\"k\" = ?)) THEN 1 END AS "
              "tarnwick_key_row FROM t WHERE t.\"k\" IN (?, ?) ORDER BY tarnwick_key_row");
    const std::string longCondition = "k = ? AND note <> '" + std::string(4000, 'x') + "'";
    const std::optional<KeySetStatement> wordy = KeySetStatement::parse("SELECT a FROM t WHERE " + longCondition);
    ASSERT_TRUE(wordy);
    EXPECT_LT(wordy->keysPerStatement(), 40) << "the statement's text stays bounded";
}

TEST(KeySetStatement, OnlyOneTableComparedByOneColumnJoinsTheControlValues) {
    const FormCase cases[] = {
        {"SELECT a, b FROM t WHERE id = ?", true},
        {"SELECT x.a FROM main.t AS x WHERE (x.id = ?)", true},
        {"SELECT a FROM \"my t\" m WHERE [id] = ?", true},
        {"SELECT * FROM t WHERE id = ?", false},
        {"SELECT t.* FROM t WHERE id = ?", false},
        {"SELECT a FROM t, u WHERE id = ?", false},
        {"SELECT a FROM t JOIN u ON t.id = u.id WHERE t.id = ?", false},
        {"SELECT a FROM t INDEXED BY t_id WHERE id = ?", false},
        {"SELECT a FROM (SELECT a, id FROM t) WHERE id = ?", false},
        {"SELECT a FROM t WHERE k1 = ? AND k2 = ?", false},
        {"SELECT a FROM t WHERE ? = id", false},
    };
    for (const FormCase& c : cases) {
        const std::optional<KeySetStatement> statement = KeySetStatement::parse(c.statement);
        ASSERT_TRUE(statement) << c.statement;
        EXPECT_EQ(statement->joinsValues(), c.inSets) << c.statement;
    }
    EXPECT_EQ(KeySetStatement::parse("SELECT a FROM t WHERE (t.id = ?)")->forKeysByJoin(2),
              "SELECT a, tarnwick_keys.column2 AS tarnwick_key_row FROM t, (VALUES (?, 0), (?, 1)) AS tarnwick_keys "
              "WHERE t.id = tarnwick_keys.column1 ORDER BY tarnwick_key_row");
}

// Key texts that must reach the source as values, never as SQL.
const std::vector<std::string>& hostileTexts() {
    static const std::vector<std::string> texts = {
        "O'Brien", "a\"b", "x; DROP TABLE t; --", "?", "' OR '1'='1", "Grüße 東京", "tab\there", "[x]", "%_", " lead"};
    return texts;
}

struct Key {
    int k1;
    std::string k2;
    bool operator==(const Key&) const = default;
};

// Source rows of keys (i / 2, text i): k1 alone repeats, the pair does not.
Key sourceKey(int i) {
    return {i / 2, hostileTexts()[static_cast<size_t>(i) % hostileTexts().size()] + std::to_string(i % 2)};
}

constexpr int kSourceRows = 1300;

// Reading in sets and, for a statement not of that form, one control row at a time.
struct KeySetCase {
    DriverCase driver;
    bool inSets;
};

std::string keySetCaseName(const ::testing::TestParamInfo<KeySetCase>& info) {
    return std::string(info.param.driver.name) + (info.param.inSets ? "InSets" : "OneByOne");
}

class ChosenKeySets : public ::testing::TestWithParam<KeySetCase>, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, GetParam().driver.server);
        OPEN_SIDE(target_, GetParam().driver.server);
        from_ = source_.table("keyset_src");
        keys_ = source_.table("keyset_keys");
        to_ = target_.table("keyset_dst");
        const std::string text = source_.dialect.longTextType;
        ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from_ +
                                                   " (k1 INTEGER, k2 VARCHAR(40), v VARCHAR(40), note " + text + ")"));
        ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + keys_ + " (ord INTEGER, k1 INTEGER, k2 VARCHAR(40))"));
        ASSERT_TRUE(
            executeSql(target_.conn(), "CREATE TABLE " + to_ +
                                           " (k1 INTEGER NOT NULL, k2 VARCHAR(40) NOT NULL, v VARCHAR(40), note " +
                                           text + ", PRIMARY KEY (k1, k2))"));
        std::string values;
        for (int i = 0; i < kSourceRows; ++i) {
            const Key key = sourceKey(i);
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(key.k1) + ", " + sqlText(key.k2) +
                      ", 'v" + std::to_string(i) + "', " + sqlText(std::string(static_cast<size_t>(i % 7) * 300, 'n')) +
                      ")";
            if (i % 100 == 99 || i == kSourceRows - 1) {
                ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + from_ + " (k1, k2, v, note) VALUES " + values));
                values.clear();
            }
        }
    }
    void TearDown() override { closeFiles(); }

    // The SQLite3 ODBC driver reads composite keys one by one even where sets could be used.
    bool readsInSets() const { return GetParam().inSets && GetParam().driver.server != Server::Sqlite; }

    // The control rows, in this order.
    void chooseKeys(const std::vector<Key>& keys) {
        std::string values;
        for (size_t i = 0; i < keys.size(); ++i) {
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(i) + ", " +
                      std::to_string(keys[i].k1) + ", " + sqlText(keys[i].k2) + ")";
            if (i % 100 == 99 || i + 1 == keys.size()) {
                ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + keys_ + " (ord, k1, k2) VALUES " + values));
                values.clear();
            }
        }
    }

    Moved chosen(const std::string& write, const std::string& columns) {
        std::string read = "SELECT " + columns + " FROM " + from_ + " WHERE(k1 = ? AND k2 = ?)";
        if (!GetParam().inSets) read += " ORDER BY v";
        Moved moved;
        moved.result = TransferChosenData(write.c_str(), target_.conn(), read.c_str(), source_.conn(),
                                          ("SELECT k1, k2 FROM " + keys_ + " ORDER BY ord").c_str(), source_.conn(),
                                          &moved.ok, &moved.bad);
        return moved;
    }

    Side source_, target_;
    std::string from_, keys_, to_;
};

// Every third source key in a scrambled order, keys the source lacks among them; the
// destination holds control row 650's key already (in the middle of the second set).
TEST_P(ChosenKeySets, MissingKeysArePassedOverAndATakenKeyIsTheOnlyBadRow) {
    std::vector<Key> keys;
    for (int n = 0; n < kSourceRows; ++n) {
        const int i = (n * 7) % kSourceRows;  // 7 and 1300 have no common divisor: each once
        if (i % 3 != 0) keys.push_back(sourceKey(i));
        if (n % 97 == 5) keys.push_back({100000 + n, "missing"});
        if (n % 211 == 8) keys.push_back({sourceKey(i).k1, sourceKey(i).k2 + "x"});
    }
    ASSERT_NO_FATAL_FAILURE(chooseKeys(keys));
    const Key taken = keys[650];
    ASSERT_LT(taken.k1, 100000);
    ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + to_ + " (k1, k2, v) VALUES (" + std::to_string(taken.k1) +
                                               ", " + sqlText(taken.k2) + ", 'taken')"));
    ASSERT_EQ(OpenLogFile(path("sets.log").c_str()), 0);
    ASSERT_EQ(SetLogFields("k1, v"), 0);
    ASSERT_EQ(OpenBadRecordFile(path("bad.xml").c_str(), "k1, v"), 0);
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "v"), 0);

    const Moved moved = chosen(insertStatement(to_, "k1, k2, v, note"), "k1, k2, v, note");
    closeFiles();
    std::vector<std::string> written;  // the v of each control row's source row, in control order
    std::string takenV;
    for (const Key& key : keys) {
        for (int i = 0; i < kSourceRows; ++i) {
            if (!(sourceKey(i) == key)) continue;
            (key == taken ? takenV : written.emplace_back()) = "v" + std::to_string(i);
        }
    }
    ASSERT_EQ(moved.result, static_cast<int32_t>(written.size()) + 1) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok, static_cast<int32_t>(written.size()));
    EXPECT_EQ(moved.bad, 1);
    EXPECT_EQ(lastRoadUse().foundBySets, readsInSets() ? moved.result : 0);
    const std::string log = fileText(path("sets.log"));
    EXPECT_EQ(occurrences(log, "\r\n"), 1u) << log;
    EXPECT_EQ(log.find(std::to_string(taken.k1) + ", " + takenV), 0u) << log;
    const std::string bad = fileText(path("bad.xml"));
    EXPECT_EQ(occurrences(bad, "<z:row "), 1u);
    EXPECT_EQ(occurrences(bad, "v='" + takenV + "'"), 1u) << bad;
    // The rows were written in the control rows' order.
    const std::string ok = fileText(path("ok.xml"));
    std::vector<std::string> listed;
    for (size_t at = ok.find("v='"); at != std::string::npos; at = ok.find("v='", at + 3))
        listed.push_back(ok.substr(at + 3, ok.find('\'', at + 3) - at - 3));
    EXPECT_EQ(listed, written);
    EXPECT_TRUE(sameRows(source_.conn(),
                         "SELECT s.k1, s.k2, s.v, s.note FROM " + from_ + " s WHERE EXISTS (SELECT 1 FROM " + keys_ +
                             " c WHERE c.k1 = s.k1 AND c.k2 = s.k2) AND s.v <> '" + takenV + "' ORDER BY s.v",
                         target_.conn(), "SELECT k1, k2, v, note FROM " + to_ + " WHERE v <> 'taken' ORDER BY v",
                         "id, name, name, note"));
}

// Control rows that repeat a key, and a key with three source rows: each control row writes
// once, a key's first row only.
TEST_P(ChosenKeySets, RepeatedControlRowsAndKeysWithSeveralRows) {
    const Key several = sourceKey(41);
    ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + from_ + " (k1, k2, v) VALUES (" +
                                               std::to_string(several.k1) + ", " + sqlText(several.k2) +
                                               ", 'again1'), (" + std::to_string(several.k1) + ", " +
                                               sqlText(several.k2) + ", 'again2')"));
    int32_t ok = -1, bad = -1;
    ASSERT_EQ(TransferData(insertStatement(to_, "k1, k2").c_str(), target_.conn(),
                           ("SELECT k1, k2 FROM " + from_ + " WHERE v LIKE 'v%'").c_str(), source_.conn(), &ok, &bad),
              kSourceRows)
        << lastSqlError(target_.conn());
    std::vector<Key> keys;
    for (int i = 0; i < kSourceRows; ++i) {
        keys.push_back(sourceKey(i));
        if (i % 50 == 3) keys.push_back(sourceKey(i));       // the same key again, right after
        if (i % 150 == 7) keys.push_back(sourceKey(i / 3));  // again, far from the first
    }
    ASSERT_NO_FATAL_FAILURE(chooseKeys(keys));
    const Moved moved = chosen("UPDATE " + to_ + " SET v = ?, note = ? WHERE k1 = ? AND k2 = ?", "v, note, k1, k2");
    ASSERT_EQ(moved.result, static_cast<int32_t>(keys.size())) << lastSqlError(target_.conn());
    EXPECT_EQ(moved.ok, moved.result);
    EXPECT_EQ(moved.bad, 0);
    if (readsInSets()) {
        EXPECT_GE(lastRoadUse().foundBySets, kSourceRows) << "every key's first control row by its set";
        EXPECT_LT(lastRoadUse().foundBySets, moved.result) << "a key repeated within its set is read alone";
    }
    const Rows severalRows =
        readRows(target_.conn(), "SELECT v FROM " + to_ + " WHERE k1 = " + std::to_string(several.k1) +
                                     " AND k2 = " + sqlText(several.k2));
    ASSERT_EQ(severalRows.size(), 1u);
    const std::vector<std::string> firsts = {"v41", "again1", "again2"};
    EXPECT_NE(std::find(firsts.begin(), firsts.end(), severalRows[0][0].value_or("")), firsts.end());
    EXPECT_TRUE(sameRows(
        source_.conn(), "SELECT k1, k2, v, note FROM " + from_ + " WHERE v LIKE 'v%' AND v <> 'v41' ORDER BY v",
        target_.conn(),
        "SELECT k1, k2, v, note FROM " + to_ + " WHERE v <> " + sqlText(*severalRows[0][0]) + " ORDER BY v",
        "id, name, name, note"));
}

std::vector<KeySetCase> keySetCases() {
    std::vector<KeySetCase> cases;
    for (const DriverCase& driver : allDrivers()) {
        cases.push_back({driver, true});
        cases.push_back({driver, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Drivers, ChosenKeySets, ::testing::ValuesIn(keySetCases()), keySetCaseName);

// A read statement of the chosen-data transfer from SQLite, and whether its sets are read by a
// join with the control values.
struct JoinCase {
    const char* name;
    const char* read;  // {from} stands for the source table
    bool joined;
};

// From SQLite, sets read by a join with the control values hand out the rows, in the order,
// that the CASEs over the control rows did: control rows that repeat a key next to each other
// and far apart, keys the source lacks, a key with several rows (of an indexed column, whose
// first row is the index's), and the statements a join would read otherwise, which keep the
// CASEs.
class ValuesJoin : public IntoDriverTest {
protected:
    void TearDown() override {
        roadSettings() = {};
        IntoDriverTest::TearDown();
    }

    struct Written {
        Moved moved;
        std::string okRecords;
        Rows target;
        int64_t byJoin = 0;
    };

    Written chosen(const std::string& read, const std::string& to, bool join, int run) {
        roadSettings().keyValuesJoin = join;
        const std::string ok = path("ok" + std::to_string(run) + ".xml");
        EXPECT_EQ(OpenOkRecordFile(ok.c_str(), "v"), 0);
        Written written;
        written.moved.result = TransferChosenData(insertStatement(to, "id, k, v").c_str(), target_.conn(), read.c_str(),
                                                  source_.conn(), ("SELECT c FROM " + keys_ + " ORDER BY ord").c_str(),
                                                  source_.conn(), &written.moved.ok, &written.moved.bad);
        CloseOkRecordFile();
        written.byJoin = lastRoadUse().foundByValuesJoin;
        written.okRecords = fileText(ok);
        written.target = readRows(target_.conn(), "SELECT id, k, v FROM " + to + " ORDER BY id, v");
        EXPECT_TRUE(executeSql(target_.conn(), "DELETE FROM " + to));
        return written;
    }

    std::string keys_;
};

TEST_P(ValuesJoin, SetsReadByTheJoinMatchTheCaseRead) {
    const std::string from = source_.table("join_src"), to = target_.table("join_dst");
    keys_ = source_.table("join_keys");
    // id: the table's integer key; k: indexed, ten rows a value; n: the same values, no index.
    ASSERT_TRUE(executeSql(source_.conn(),
                           "CREATE TABLE " + from + " (id INTEGER PRIMARY KEY, k INTEGER, n INTEGER, v VARCHAR(20))"));
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE INDEX " + from + "_k ON " + from + " (k)"));
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + keys_ + " (ord INTEGER, c INTEGER)"));
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER, k INTEGER, v VARCHAR(20))"));
    ASSERT_TRUE(executeSql(
        source_.conn(), "INSERT INTO " + from +
                            " WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                            "FROM s WHERE i < 1500) SELECT (i * 7919) % 1500 + 1, i % 150, i % 150, 'v' || i FROM s"));
    // 1,200 control rows in a scrambled order: repeats right after and far from the first, and
    // keys no row has.
    ASSERT_TRUE(executeSql(source_.conn(),
                           "INSERT INTO " + keys_ +
                               " WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                               "FROM s WHERE i < 1200) SELECT i, CASE WHEN i % 50 = 3 THEN ((i - 1) * 37) % 1700 "
                               "WHEN i % 170 = 9 THEN (i / 3 * 37) % 1700 ELSE (i * 37) % 1700 END FROM s"));
    const JoinCase cases[] = {
        {"key", "SELECT id, k, v FROM {from} WHERE id = ?", true},
        {"qualified and aliased", "SELECT s.id, s.k, s.v FROM {from} AS s WHERE (s.id = ?)", true},
        {"indexed, several rows a key", "SELECT id, k, v FROM {from} WHERE k = ?", true},
        {"no index", "SELECT id, k, v FROM {from} WHERE n = ?", false},
        {"from a subquery", "SELECT * FROM (SELECT id, k, v FROM {from}) WHERE id = ?", false},
    };
    int run = 0;
    for (const JoinCase& c : cases) {
        std::string read = c.read;
        read.replace(read.find("{from}"), 6, from);
        const Written byCases = chosen(read, to, false, ++run);
        const Written byJoin = chosen(read, to, true, ++run);
        ASSERT_GT(byCases.moved.result, 0) << c.name << ": " << lastSqlError(target_.conn());
        EXPECT_EQ(byCases.byJoin, 0) << c.name;
        EXPECT_EQ(byJoin.byJoin > 0, c.joined) << c.name;
        EXPECT_EQ(byJoin.moved.result, byCases.moved.result) << c.name;
        EXPECT_EQ(byJoin.moved.ok, byCases.moved.ok) << c.name;
        EXPECT_EQ(byJoin.moved.bad, byCases.moved.bad) << c.name;
        EXPECT_EQ(byJoin.okRecords, byCases.okRecords) << c.name << ": rows in another order";
        EXPECT_EQ(byJoin.target, byCases.target) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ValuesJoin, ::testing::ValuesIn(allDrivers()), driverCaseName);

}  // namespace
}  // namespace vumo::testing
