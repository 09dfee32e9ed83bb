// The record editor's statements, built by its statement model from rows read through the engine
// and run through the engine, on every server the program writes to: each statement changes
// exactly the row it was built from, and what it writes reads back as it was.
#include "core/records/editor_statement_model.h"

#include "common/testing/program_fixture.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_date.h"
#include "automation/vb_text.h"
#include "sqltext_cases.h"
#include "zelk/db_alias.h"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

enum class Road { SqliteFile, SqliteOdbc, Postgres, MariaDb, MariaDbNoBackslashEscapes };

std::string roadName(Road road) {
    switch (road) {
    case Road::SqliteFile: return "SqliteFile";
    case Road::SqliteOdbc: return "SqliteOdbc";
    case Road::Postgres: return "PostgreSQL";
    case Road::MariaDb: return "MariaDB";
    case Road::MariaDbNoBackslashEscapes: return "MariaDBNoBackslashEscapes";
    }
    return {};
}

Server serverOf(Road road) {
    switch (road) {
    case Road::Postgres: return Server::Postgres;
    case Road::MariaDb:
    case Road::MariaDbNoBackslashEscapes: return Server::MariaDb;
    default: return Server::Sqlite;
    }
}

class EditorStatementsLive : public ProgramFixture, public ::testing::WithParamInterface<Road> {
protected:
    void TearDown() override {
        for (const std::string& table : made_) {
            try {
                run("DROP TABLE " + table);
            } catch (const std::exception&) {
                // never made
            }
        }
        ProgramFixture::TearDown();
    }

    // The alias "db" on the road's database; the statements' target as the editor reads it.
    void open(const DataSource* source) {
        if (GetParam() == Road::SqliteFile) {
            sqliteFile_ = makeSqliteFile("live.db");
            engine->AddDbAlias("db", sqliteFile_);
        } else {
            addServerAlias("db", *source);
            if (GetParam() == Road::SqliteOdbc) sqliteFile_ = sqliteFile();
        }
        if (GetParam() == Road::MariaDbNoBackslashEscapes)
            run("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')");
        const std::shared_ptr<zelk::IDbAlias> alias = engine->GetDbAlias("db");
        target_.dbmsName = alias->GetDbProperty("DBMS Name");
        target_.rules = zelk::AliasLiteralRules(*alias);
        target_.identifierQuote = alias->GetDbProperty("IDENTIFIER_QUOTE_CHAR");
        EXPECT_EQ(target_.rules.backslashEscapes, GetParam() == Road::MariaDb);
    }

    // A table of this test process, dropped at the end.
    std::string table(const std::string& stem, const std::string& columns) {
        const std::string name = serverTableName(stem);
        try {
            run("DROP TABLE " + name);
        } catch (const std::exception&) {
            // not there: the usual case
        }
        const bool maria = serverOf(GetParam()) == Server::MariaDb;
        run("CREATE TABLE " + name + " (" + columns + ")" + (maria ? " CHARACTER SET utf8mb4" : ""));
        made_.push_back(name);
        return name;
    }

    std::int64_t run(const std::string& statement) {
        std::string query = "db:" + statement;
        const auto results = engine->SQLExecute(query);
        return results && results->count() > 0 && results->item(1).isNumberKind() ? results->item(1).toInt64() : -1;
    }

    // Statements run as another program runs them: on SQLite through the SQLite library on the
    // file itself, which keeps each text as the statement writes it.
    void writeAsAnotherProgram(const std::vector<std::string>& statements) {
        if (sqliteFile_.empty()) {
            for (const std::string& statement : statements) run(statement);
            return;
        }
        makeSqliteDatabase(sqliteFile_, statements);
    }

    std::shared_ptr<ado::Recordset> read(const std::string& select) {
        std::string query = "db:" + select;
        return engine->SQLRead(query);
    }

    // The editor's model of the first row of the select, restricted by the key columns.
    EditorStatementModel modelOf(const std::string& tableName, const std::string& select,
                                 std::initializer_list<const char*> keyNames) {
        auto keys = std::make_shared<automation::Collection>();
        for (const char* key : keyNames) keys->add(automation::Variant(key), key);
        EditorStatementModel model(tableName, target_, keys);
        const auto rows = read(select);
        model.loadRecord(*rows);
        return model;
    }

    // Runs the model's statement of that kind; the rows it changed.
    std::int64_t runModel(EditorStatementModel& model, QueryType type) {
        model.setQueryType(type);
        return run(model.BuildStatement());
    }

    std::size_t rowCount(const std::string& select) {
        const auto rows = read(select);
        return rows->bof() && rows->eof() ? 0 : static_cast<std::size_t>(rows->recordCount());
    }

    static EditorRow& field(EditorStatementModel& model, const std::string& name) {
        for (EditorRow& row : model.rows())
            if (automation::equalsNoCase(row.name, name)) return row;
        throw std::runtime_error("no field " + name);
    }

    StatementTarget target_;
    std::vector<std::string> made_;
    std::string sqliteFile_;  // the road's SQLite file, if any
};

// Opens the road's alias; a server that is not running fails the test (skips it outside CI).
#define OPEN_ROAD()                                            \
    std::optional<DataSource> roadSource;                      \
    if (GetParam() != Road::SqliteFile) {                      \
        TARNWICK_REQUIRE_SOURCE(source, serverOf(GetParam())); \
        roadSource = source;                                   \
    }                                                          \
    open(roadSource ? &*roadSource : nullptr)

// The hostile texts through the four roads a value takes into a statement: the VALUES of an
// INSERT, the SET list of an UPDATE, and the restriction of an UPDATE and of a DELETE by the
// value as the key of a table without one. Each statement changes its one row, the value reads
// back byte for byte, and the table that one of the texts names stays; a NUL is refused
// before anything runs.
TEST_P(EditorStatementsLive, HostileTextsChangeExactlyTheirRowAndReadBackWhole) {
    OPEN_ROAD();
    const std::string canary = table("canary", "id integer");
    ASSERT_EQ(run("INSERT INTO " + canary + " VALUES (1)"), 1);
    const std::string texts = table("hostile", "id integer, txt varchar(200)");
    std::vector<std::string> values;
    for (const std::string_view text : sqltext::cases::kHostileTexts) {
        std::string own(text);
        if (const auto at = own.find("canary"); at != std::string::npos) own.replace(at, 6, canary);
        values.push_back(own);
    }
    const std::string select = "SELECT id, txt FROM " + texts;
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        const std::string id = std::to_string(i);
        EditorStatementModel insert = modelOf(texts, select + " WHERE 1 = 0", {});
        field(insert, "id").value = id;
        field(insert, "txt").value = values[i];
        ASSERT_EQ(runModel(insert, QueryType::Insert), 1);
        EXPECT_EQ(read(select + " WHERE id = " + id)->fields().item("txt").value().toString(), values[i]);

        EditorStatementModel set = modelOf(texts, select + " WHERE id = " + id, {"id"});
        field(set, "txt").value = values[i] + "\\";
        ASSERT_EQ(runModel(set, QueryType::Update), 1);
        EXPECT_EQ(read(select + " WHERE id = " + id)->fields().item("txt").value().toString(), values[i] + "\\");
    }
    ASSERT_EQ(rowCount(select), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        const std::string id = std::to_string(i);
        EditorStatementModel byValue = modelOf(texts, select + " WHERE id = " + id, {"txt"});
        field(byValue, "id").value = std::to_string(i + 100);
        EXPECT_EQ(runModel(byValue, QueryType::Update), 1);
        EXPECT_EQ(rowCount(select + " WHERE id = " + std::to_string(i + 100)), 1u);
        EditorStatementModel gone = modelOf(texts, select + " WHERE id = " + std::to_string(i + 100), {"txt"});
        EXPECT_EQ(runModel(gone, QueryType::Delete), 1);
        EXPECT_EQ(rowCount(select), values.size() - i - 1);
    }
    EXPECT_EQ(rowCount("SELECT id FROM " + canary), 1u);

    EditorStatementModel nul = modelOf(texts, select + " WHERE 1 = 0", {});
    field(nul, "id").value = "1";
    field(nul, "txt").value = std::string(sqltext::cases::kUnwritableText);
    nul.setQueryType(QueryType::Insert);
    try {
        nul.BuildStatement();
        ADD_FAILURE() << "a NUL went into a statement";
    } catch (const automation::EngineError& refused) {
        EXPECT_TRUE(refused.description().starts_with("Error: Invalid text in txt")) << refused.description();
    }
    EXPECT_EQ(rowCount(select), 0u);
}

// Moments as another program writes them, with a fraction of a second of one, two, three or six
// digits, trailing zeros or none, half a second before a new year and a millisecond before
// midnight, each beside a row one second later that the editor inserts; SQLite keeps each
// text as written. The text loaded keeps the date and the fraction; a row restricted by its
// moment as its key, by its ticked value, or beside another key column is that row alone; the
// editor's copy reads back as the same moment. A SQLite date column's date-only texts are found
// by their date.
TEST_P(EditorStatementsLive, MomentsChangeExactlyTheirRowAndReadBackEqual) {
    OPEN_ROAD();
    const Server server = serverOf(GetParam());
    const char* stampType = server == Server::MariaDb ? "datetime(6)" : "timestamp";
    const std::string moments = table("moments", std::string("id integer, at ") + stampType + ", d date");
    struct Moment {
        const char* written;  // by another program
        automation::DateParts parts;
        int microsecond;
        const char* loaded;  // the text the editor shows
    };
    const Moment cases[] = {
        {"2024-01-01 10:00:00", {2024, 1, 1, 10, 0, 0}, 0, "2024-01-01 10:00:00"},
        {"1999-12-31 23:59:59.5", {1999, 12, 31, 23, 59, 59}, 500000, "1999-12-31 23:59:59.5"},
        {"2024-02-29 13:45:30.12", {2024, 2, 29, 13, 45, 30}, 120000, "2024-02-29 13:45:30.12"},
        {"2024-03-01 10:00:00.123", {2024, 3, 1, 10, 0, 0}, 123000, "2024-03-01 10:00:00.123"},
        // six digits, a millisecond after the one before (SQLite reads moments to the millisecond:
        // a text of the same millisecond is the same key there)
        {"2024-03-01 10:00:00.124456", {2024, 3, 1, 10, 0, 0}, 124456, "2024-03-01 10:00:00.124456"},
        {"2024-03-01 11:00:00.123000", {2024, 3, 1, 11, 0, 0}, 123000, "2024-03-01 11:00:00.123"},
        {"2024-03-01 23:59:59.999", {2024, 3, 1, 23, 59, 59}, 999000, "2024-03-01 23:59:59.999"},
    };
    const std::size_t count = std::size(cases);
    std::vector<std::string> writes;
    for (std::size_t i = 0; i < count; ++i)
        writes.push_back("INSERT INTO " + moments + " (id, at) VALUES (" + std::to_string(i) + ", '" +
                         cases[i].written + "')");
    writeAsAnotherProgram(writes);
    for (std::size_t i = 0; i < count; ++i) {
        const double next = automation::dateFromParts(cases[i].parts, cases[i].microsecond) + 1.0 / 86400;
        EditorStatementModel insert = modelOf(moments, "SELECT id, at, d FROM " + moments + " WHERE 1 = 0", {});
        field(insert, "id").value = std::to_string(20 + i);
        field(insert, "at").value = automation::preciseDateTimeText(next);
        field(insert, "d").value = automation::isoDateText(next);
        ASSERT_EQ(runModel(insert, QueryType::Insert), 1);
    }
    const auto momentOf = [&](const std::string& id) {
        const auto rows = read("SELECT at FROM " + moments + " WHERE id = " + id);
        return automation::preciseDateParts(rows->fields().item("at").value().toDate());
    };
    const std::string row = "SELECT id, at FROM " + moments + " WHERE id = ";
    for (std::size_t i = 0; i < count; ++i) {
        const Moment& c = cases[i];
        SCOPED_TRACE(c.written);
        const std::string moved = std::to_string(100 + i), copied = std::to_string(200 + i);
        EXPECT_EQ(momentOf(std::to_string(20 + i)).microsecond, c.microsecond);

        EditorStatementModel byKey = modelOf(moments, row + std::to_string(i), {"at"});
        EXPECT_EQ(field(byKey, "at").loadedValue, c.loaded);
        field(byKey, "id").value = moved;
        EXPECT_EQ(runModel(byKey, QueryType::Update), 1);

        EditorStatementModel copy = modelOf(moments, row + moved, {});
        field(copy, "id").value = copied;
        ASSERT_EQ(runModel(copy, QueryType::Insert), 1);
        EXPECT_EQ(momentOf(copied).microsecond, c.microsecond);
        EXPECT_EQ(momentOf(copied).parts.day, c.parts.day);
        EXPECT_EQ(momentOf(copied).parts.year, c.parts.year);

        EditorStatementModel copyGone = modelOf(moments, row + copied, {"id", "at"});
        EXPECT_EQ(runModel(copyGone, QueryType::Delete), 1);
        EditorStatementModel ticked = modelOf(moments, row + moved, {});
        ticked.setDefineRestriction(true);
        field(ticked, "at").checked = true;
        EXPECT_EQ(runModel(ticked, QueryType::Delete), 1);
        // the later moments and every neighbour stay
        EXPECT_EQ(rowCount("SELECT id FROM " + moments + " WHERE id = " + std::to_string(20 + i)), 1u);
        EXPECT_EQ(rowCount("SELECT id FROM " + moments), 2 * count - i - 1);
    }

    // dates alone, as plain SQL writes them, beside the next day: found by their date
    ASSERT_EQ(run("INSERT INTO " + moments + " (id, d) VALUES (50, '2024-01-02')"), 1);
    ASSERT_EQ(run("INSERT INTO " + moments + " (id, d) VALUES (51, '2024-01-03')"), 1);
    EditorStatementModel byDate = modelOf(moments, "SELECT id, d FROM " + moments + " WHERE id = 50", {"d"});
    field(byDate, "id").value = "500";
    EXPECT_EQ(runModel(byDate, QueryType::Update), 1);
    EXPECT_EQ(rowCount("SELECT id FROM " + moments + " WHERE id = 500"), 1u);
    EditorStatementModel dateGone = modelOf(moments, "SELECT id, d FROM " + moments + " WHERE id = 500", {"d"});
    EXPECT_EQ(runModel(dateGone, QueryType::Delete), 1);
    EXPECT_EQ(rowCount("SELECT id FROM " + moments + " WHERE id = 51"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Roads, EditorStatementsLive,
                         ::testing::Values(Road::SqliteFile, Road::SqliteOdbc, Road::Postgres, Road::MariaDb,
                                           Road::MariaDbNoBackslashEscapes),
                         [](const auto& info) { return roadName(info.param); });

}  // namespace
}  // namespace tarnwick::testing
