// Record files of real transfers between the servers, read back with the recordset as the
// engine reads them: every value equals the source's, NULLs and empty texts apart, doubles to
// the last digit, timestamps to the millisecond, columns whose names are no XML names, long
// texts of the row path; refused rows carry the driver's reason in the log; a transfer whose
// server stops leaves files that open and list what the target holds. The doubles have
// 15 significant digits: the SQLite3 ODBC driver reads doubles through a text of 15 digits.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "automation/vb_date.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

struct Stamp {
    int year, month, day, hour, minute, second, millisecond;

    double serial() const {
        return automation::dateFromParts({year, month, day, hour, minute, second}) + millisecond / 86400000.0;
    }
    std::string literal() const {
        char text[40];
        std::snprintf(text, sizeof text, "'%04d-%02d-%02d %02d:%02d:%02d.%03d'", year, month, day, hour, minute, second,
                      millisecond);
        return text;
    }
};

struct Person {
    int id;
    std::optional<std::string> firstName, itS, note;
    double ratio;
    std::optional<Stamp> stamp;
};

std::string longNote() {
    std::string text;
    while (text.size() < 70000) text += "Grüße – ";
    return text + "end";
}

const std::vector<Person>& people() {
    static const std::vector<Person> rows = {
        {1, "Ann", "it's", longNote(), 3.14159265358979, Stamp{2024, 2, 29, 13, 45, 10, 123}},
        {2, std::nullopt, "", std::nullopt, 1e-7, std::nullopt},
        {3, "", std::nullopt, "", 123456.789012345, Stamp{1999, 12, 31, 23, 59, 59, 999}},
        {4, "Grüße \"q\" <x> & y", "two\nlines\tand a tab", "short, with 'quotes'", -2.5e-10,
         Stamp{2000, 1, 1, 0, 0, 0, 0}},
        {5, "x", "y", std::nullopt, 0.000123456789012345, Stamp{1900, 1, 1, 12, 0, 0, 500}},
    };
    return rows;
}

// The fixture in each server's own SQL: "first name" and "it's" quoted as the server quotes.
struct PeopleDialect {
    const char* quote;
    const char* longText;
    const char* doubleType;
    const char* stampType;
    const char* duplicateKeyText;  // part of the driver's message for a taken key
};

PeopleDialect peopleDialect(Server server) {
    switch (server) {
    case Server::Sqlite: return {"\"", "TEXT", "DOUBLE", "TIMESTAMP", "UNIQUE constraint failed"};
    case Server::Postgres: return {"\"", "TEXT", "DOUBLE PRECISION", "TIMESTAMP(3)", "duplicate key value"};
    case Server::MariaDb: return {"`", "LONGTEXT", "DOUBLE", "DATETIME(3)", "Duplicate entry"};
    }
    return {};
}

std::string textLiteral(const std::optional<std::string>& text) { return text ? sqlText(*text) : "NULL"; }

std::string doubleLiteral(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

class PeopleTable {
public:
    PeopleTable(Side& side, Server server) : side_(side), d_(peopleDialect(server)) {}

    std::string columnList(bool withNote) const {
        return std::string("id, ") + q("first name") + ", " + q("it's") + (withNote ? ", note" : "") + ", ratio, stamp";
    }

    ::testing::AssertionResult create(const std::string& table, bool filled) const {
        executeSql(side_.conn(), "DROP TABLE " + table);
        ::testing::AssertionResult made =
            executeSql(side_.conn(), "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, " + q("first name") +
                                         " VARCHAR(40), " + q("it's") + " VARCHAR(40), note " + d_.longText +
                                         ", ratio " + d_.doubleType + ", stamp " + d_.stampType + ")");
        if (!made || !filled) return made;
        for (const Person& p : people()) {
            const std::string values = std::to_string(p.id) + ", " + textLiteral(p.firstName) + ", " +
                                       textLiteral(p.itS) + ", " + textLiteral(p.note) + ", " + doubleLiteral(p.ratio) +
                                       ", " + (p.stamp ? p.stamp->literal() : "NULL");
            const std::string insert = "INSERT INTO " + table + " (" + columnList(true) + ") VALUES (" + values + ")";
            ::testing::AssertionResult inserted = executeSql(side_.conn(), insert);
            if (!inserted) return inserted;
        }
        return ::testing::AssertionSuccess();
    }

    const char* duplicateKeyText() const { return d_.duplicateKeyText; }

private:
    std::string q(const std::string& name) const { return d_.quote + name + d_.quote; }

    Side& side_;
    PeopleDialect d_;
};

// The file's rows, in source order, equal the fixture's rows value by value.
void expectPeople(const std::string& path, bool withNote) {
    auto rs = ado::Recordset::create();
    ASSERT_NO_THROW(rs->openFile(path)) << fileText(path).substr(0, 2000);
    ASSERT_EQ(rs->recordCount(), static_cast<int64_t>(people().size()));
    ASSERT_EQ(rs->fields().count(), withNote ? 6u : 5u);
    auto expectText = [&](const char* field, const std::optional<std::string>& expected) {
        const automation::Variant value = rs->fields()[field].value();
        if (!expected)
            EXPECT_TRUE(value.isNull()) << field << " holds " << value.textOrEmpty();
        else
            EXPECT_EQ(value.isNull() ? std::string("NULL") : value.toString(), *expected) << field;
    };
    for (const Person& p : people()) {
        SCOPED_TRACE("row " + std::to_string(p.id));
        EXPECT_EQ(rs->fields()["id"].value().toInt32(), p.id);
        expectText("first name", p.firstName);
        expectText("it's", p.itS);
        if (withNote) expectText("note", p.note);
        EXPECT_EQ(rs->fields()["ratio"].value().toDouble(), p.ratio);
        const automation::Variant stamp = rs->fields()["stamp"].value();
        if (!p.stamp)
            EXPECT_TRUE(stamp.isNull());
        else if (stamp.isNull())
            ADD_FAILURE() << "stamp is NULL";
        else
            EXPECT_NEAR(stamp.toDate(), p.stamp->serial(), 1e-9) << automation::dateText(stamp.toDate());
        rs->moveNext();
    }
}

class TransferRecordFiles : public ServerPairTest {
protected:
    // One transfer with both record files and the log open: its result, counts and files.
    struct Run {
        int32_t result, ok, bad;
    };
    Run transfer(const std::string& from, const std::string& to, bool withNote, const std::string& stem) {
        const PeopleTable sourceTable(source_, GetParam().from), targetTable(target_, GetParam().to);
        const std::string fields = "id, first name, it's" + std::string(withNote ? ", note" : "") + ", ratio, stamp";
        EXPECT_EQ(OpenOkRecordFile(path(stem + "-ok.xml").c_str(), fields.c_str()), 0);
        EXPECT_EQ(OpenBadRecordFile(path(stem + "-bad.xml").c_str(), fields.c_str()), 0);
        EXPECT_EQ(OpenLogFile(path(stem + ".log").c_str()), 0);
        EXPECT_EQ(SetLogFields("id"), 0);
        Run run{0, -1, -1};
        run.result =
            TransferData(insertStatement(to, targetTable.columnList(withNote)).c_str(), target_.conn(),
                         ("SELECT " + sourceTable.columnList(withNote) + " FROM " + from + " ORDER BY id").c_str(),
                         source_.conn(), &run.ok, &run.bad);
        closeFiles();
        return run;
    }
};

TEST_P(TransferRecordFiles, WrittenAndRefusedRowsReadBackAsTheSourceHeldThem) {
    const PeopleTable sourceTable(source_, GetParam().from), targetTable(target_, GetParam().to);
    const std::string from = source_.table("people_src");
    ASSERT_TRUE(sourceTable.create(from, true));
    const int rows = static_cast<int>(people().size());
    for (const bool withNote : {true, false}) {  // the row path, then the array path
        SCOPED_TRACE(withNote ? "row path" : "array path");
        const std::string to = target_.table(withNote ? "people_row" : "people_arr");
        const std::string stem = withNote ? "row" : "array";
        ASSERT_TRUE(targetTable.create(to, false));

        const Run first = transfer(from, to, withNote, stem + "1");
        ASSERT_GE(first.result, 0) << lastSqlError(target_.conn());
        EXPECT_EQ(first.ok, rows);
        expectPeople(path(stem + "1-ok.xml"), withNote);

        // Every key is taken now: every row is refused, listed in the bad file and logged with
        // the driver's reason.
        const Run second = transfer(from, to, withNote, stem + "2");
        ASSERT_GE(second.result, 0) << lastSqlError(target_.conn());
        EXPECT_EQ(second.bad, rows);
        expectPeople(path(stem + "2-bad.xml"), withNote);
        const std::string log = fileText(path(stem + "2.log"));
        EXPECT_EQ(occurrences(log, "\r\n"), people().size()) << log;
        EXPECT_EQ(occurrences(log, targetTable.duplicateKeyText()), people().size()) << log;
        EXPECT_EQ(log.find("1 -- "), 0u) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, TransferRecordFiles,
                         ::testing::Values(ServerPair{Server::Sqlite, Server::Postgres, "SQLiteToPostgreSQL"},
                                           ServerPair{Server::Postgres, Server::MariaDb, "PostgreSQLToMariaDB"},
                                           ServerPair{Server::MariaDb, Server::Sqlite, "MariaDBToSQLite"}),
                         serverPairName);

// The spare PostgreSQL server stops at the first progress report, by every road into
// PostgreSQL; the transfer ends with -5, both record files open, and the ok file lists
// exactly the rows the target holds: the rows counted as written are the committed ones.
bool sparePostgresStopped = false;

int32_t stopServerOnFirstReport(int32_t, int32_t phase) {
    if (phase == 2 && !sparePostgresStopped) sparePostgresStopped = tarnwick::testing::stopSparePostgres();
    return 0;
}

// One test runs every road: they share the spare server.
class StoppedServer : public ::testing::Test, public TransferFixture {
protected:
    void SetUp() override { useFreshFiles(); }
    void TearDown() override {
        roadSettings() = RoadSettings{};
        VumoUnadvise(stopServerOnFirstReport);
        closeFiles();
        if (sparePostgresStopped) {
            EXPECT_TRUE(tarnwick::testing::startSparePostgres()) << "the spare server starts again";
        }
        sparePostgresStopped = false;
    }

    static std::set<std::string> ids(const Rows& rows) {
        std::set<std::string> found;
        for (const Row& row : rows) found.insert(row[0].value_or("NULL"));
        return found;
    }
    // The ids a record file lists, read with the recordset (which fails the test when the file
    // does not open).
    static std::set<std::string> recordFileIds(const std::string& file) {
        std::set<std::string> found;
        auto rs = ado::Recordset::create();
        try {
            rs->openFile(file);
        } catch (const std::exception& error) {
            ADD_FAILURE() << file << " does not open: " << error.what() << "\n" << fileText(file).substr(0, 1000);
            return found;
        }
        for (; !rs->eof(); rs->moveNext()) found.insert(rs->fields()["id"].value().toString());
        return found;
    }

    // Stops the spare server at the first progress report of a transfer of 2,000 rows into it.
    void expectStopShowsInTheFiles(const tarnwick::testing::DataSource& spare, const std::string& road);
};

TEST_F(StoppedServer, RecordFilesOpenAndTheOkFileListsWhatTheTargetHoldsOnEveryRoad) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    for (const auto& [road, name] : {std::pair{Road::Copy, "copy"}, std::pair{Road::MultiRow, "multirow"},
                                     std::pair{Road::ParameterArrays, "arrays"}}) {
        SCOPED_TRACE(name);
        openOnly(road);
        expectStopShowsInTheFiles(spare, name);
        VumoUnadvise(stopServerOnFirstReport);
        if (HasFatalFailure()) return;
    }
}

void StoppedServer::expectStopShowsInTheFiles(const tarnwick::testing::DataSource& spare, const std::string& road) {
    const std::string okFile = path(road + "-ok.xml"), badFile = path(road + "-bad.xml"), log = path(road + ".log");
    Side source, target;
    OPEN_SIDE(source, Server::Sqlite);
    target.channel = std::make_unique<OpenChannel>(connectionStringFor(spare));
    ASSERT_GE(target.conn(), 0) << lastSqlError(-1);
    target.dialect = transferDialect(Server::Postgres);
    const std::string from = source.table("stop_src"), to = uniqueTableName("stop_dst");
    ASSERT_TRUE(createFixture(source.conn(), source.dialect, from, 2000, false));
    ASSERT_TRUE(createEmptyFixture(target.conn(), target.dialect, to));
    ASSERT_EQ(OpenOkRecordFile(okFile.c_str(), "id, name"), 0);
    ASSERT_EQ(OpenBadRecordFile(badFile.c_str(), "id, name"), 0);
    ASSERT_EQ(OpenLogFile(log.c_str()), 0);
    ASSERT_EQ(VumoAdvise(stopServerOnFirstReport), 0);

    const std::string columns = arrayColumnList(source.dialect);
    int32_t ok = 0, bad = 0;
    const int32_t result = TransferData(insertStatement(to, columns).c_str(), target.conn(),
                                        ("SELECT " + columns + " FROM " + from).c_str(), source.conn(), &ok, &bad);
    ASSERT_TRUE(sparePostgresStopped) << "the spare server was stopped";
    EXPECT_EQ(result, -5);
    EXPECT_EQ(bad, 0);
    CloseOkRecordFile();
    CloseBadRecordFile();
    CloseLogFile();
    EXPECT_EQ(occurrences(fileText(log), "Transfer failed (-5): "), 1u) << fileText(log);

    const std::set<std::string> okRows = recordFileIds(okFile);
    EXPECT_TRUE(recordFileIds(badFile).empty());
    EXPECT_EQ(static_cast<int32_t>(okRows.size()), ok);

    ASSERT_TRUE(tarnwick::testing::startSparePostgres());
    sparePostgresStopped = false;
    OpenChannel again(connectionStringFor(spare));
    ASSERT_GE(again.handle(), 0) << lastSqlError(-1);
    const std::set<std::string> held = ids(readRows(again.handle(), "SELECT id FROM " + to));
    executeSql(again.handle(), "DROP TABLE " + to);
    EXPECT_EQ(okRows, held) << "the ok file lists the rows the target holds";
    EXPECT_GE(held.size(), 500u) << "the first row set was written before the server stopped";
    EXPECT_LT(held.size(), 2000u);
}

}  // namespace
}  // namespace vumo::testing
