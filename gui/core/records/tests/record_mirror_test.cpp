// Statements of the record editor run on real databases and mirrored into the result they were
// read from: the local rows must equal the table read again.
#include "core/records/editor_statement_model.h"
#include "core/records/local_recordset_changes.h"
#include "core/records/statement_read_back.h"

#include "common/testing/program_fixture.h"

#include "ado/recordset.h"
#include "automation/vb_date.h"
#include "automation/vb_number.h"
#include "automation/vb_text.h"

#include <map>

namespace tarnwick {
namespace {

using testing::ProgramFixture;

using TableRows = std::map<std::int64_t, std::vector<std::string>>;

// Gives a value as text, so that rows compare by content and not by variant type. Numbers go
// through double, so an integer 5 and a real 5 read alike; a null becomes "(null)" and stays apart
// from an empty text.
std::string comparable(const automation::Variant& value) {
    if (value.isNull()) return "(null)";
    if (value.type() == automation::VarType::Date) return automation::dateText(value.toDate());
    if (value.isNumberKind()) return automation::doubleText(value.toDouble());
    return value.toString();
}

// Clears the filter first, so that hidden rows are compared too, and leaves the recordset behind
// its last row. Keying by id makes row order irrelevant: a row appended locally at the end still
// equals one the query returns in id order.
TableRows rowsOf(ado::Recordset& recordset) {
    TableRows rows;
    recordset.clearFilter();
    if (recordset.bof() && recordset.eof()) return rows;
    for (recordset.moveFirst(); !recordset.eof(); recordset.moveNext()) {
        std::vector<std::string> values;
        for (ado::Field& field : recordset.fields()) values.push_back(comparable(field.value()));
        rows[recordset.fields().item("id").value().toInt64()] = values;
    }
    return rows;
}

class RecordMirrorTest : public ProgramFixture {
protected:
    // The file is SQLite, but its statements are built under the name ACCESS. This or usePostgres
    // must run before makeItems, which reads alias.
    void useSqlite() {
        const std::string file = makeSqliteFile("records.db", {});
        engine->AddDbAlias("lite", file);
        alias = "lite";
        dbms = "ACCESS";
    }
    void usePostgres(const testing::DataSource& source) {
        addServerAlias("pg", source);
        alias = "pg";
        dbms = "PostgreSQL";
    }
    // The DROP lets the set-up run again where the table is still there. The rows hold nulls in
    // qty, price, made and stamp, and one midnight stamp, so the comparison covers these too.
    void makeItems() {
        table = alias == "pg" ? serverTableName("rec_items") : "rec_items";
        execute("DROP TABLE IF EXISTS " + table);
        execute(
            "CREATE TABLE " + table +
            " (id integer primary key, name varchar(40), qty integer, price numeric(9,2), made date, stamp timestamp)");
        const char* rows[] = {"1, 'apple', 5, 1.25, '2024-01-02', '2024-01-02 08:00:00'",
                              "2, 'pear', 12, 3.50, '2024-01-03', '2024-01-03 09:30:00'",
                              "3, 'plum', 20, 4.75, NULL, NULL",
                              "4, 'fig', NULL, NULL, '2024-02-01', '2024-02-01 00:00:00'"};
        for (const char* row : rows) execute("INSERT INTO " + table + " VALUES (" + std::string(row) + ")");
        // local is read once here and afterwards follows the table by mirroring alone. The shadow
        // is made from it to try values and conditions without touching local.
        local = read("SELECT * FROM " + table + " ORDER BY id");
        shadow = MakeShadowRecordset(*local, "", *ui);
        ASSERT_TRUE(shadow);
    }
    std::shared_ptr<ado::Recordset> read(const std::string& statement) {
        std::string query = alias + ":" + statement;
        return engine->SQLRead(query);
    }
    // Returns the first result as a number, read by the callers as the count of changed rows, or
    // -1 without a numeric result, which fails the checks for more than 0 and for exactly 1.
    std::int64_t execute(const std::string& statement) {
        std::string query = alias + ":" + statement;
        const auto results = engine->SQLExecute(query);
        return results && results->count() > 0 && results->item(1).isNumberKind() ? results->item(1).toInt64() : -1;
    }
    // The statement from the model, on the local row with the id.
    std::string edited(std::int64_t id, QueryType type, const std::map<std::string, std::string>& changes) {
        // The filter leaves just the wanted row for loadRecord to read. It is cleared again below,
        // because mirroring has to see the whole table.
        local->clearFilter();
        local->setFilter("id=" + std::to_string(id));
        auto keys = std::make_shared<automation::Collection>();
        keys->add(automation::Variant("id"), "id");
        EditorStatementModel model(table, StatementTarget::of(dbms), keys);
        model.loadRecord(*local);
        for (EditorRow& row : model.rows())
            if (changes.count(row.name)) row.value = changes.at(row.name);
        model.setQueryType(type);
        local->clearFilter();
        return model.BuildStatement();
    }

    // Runs the statement and mirrors it: by its own texts where the shadow takes them, else by
    // the keys of the rows read again. Returns true when the direct way was taken.
    bool runAndMirror(const std::string& statement) {
        const std::vector<std::string> keys = {"id"};
        // The first word decides the kind; what is neither UPDATE nor DELETE is handled as an
        // INSERT.
        const std::string kind = automation::UCase(statement.substr(0, statement.find(' ')));
        if (kind == "UPDATE") {
            std::string where;
            automation::Collection values;
            std::vector<std::string> names;
            ParseUpdateStatement(statement, where, values, &names, *ui);
            // Both trials run on the shadow before the database is changed. A condition such as
            // upper(name)='PLUM' is refused because of its function call, which leads to the
            // read-back below.
            const bool canSet = SetFieldValues(values, shadow.get());
            const bool canFilter = FilterIsValid(where, shadow.get());
            EXPECT_GT(execute(statement), 0) << statement;
            if (canSet && canFilter) {
                MirrorUpdate(*local, statement, *ui);
                return true;
            }
            // The rows are read after the change by the statement's own condition, so that
            // condition must still hold for them: upper(name)='PLUM' does, as name is not in the
            // SET list. names limits the copy to the columns that were set.
            const std::string select = BuildReselectQuery(statement, table, "update", keys, *ui);
            auto rows = read(select);
            UpdateMatchingRows(*rows, *local, keys, names);
            return false;
        }
        if (kind == "DELETE") {
            std::string select;
            const bool canFilter = PrepareDeleteMirror(shadow.get(), statement, statement, table, keys, select);
            // The keys must be read before the DELETE runs; afterwards the select would find
            // nothing. When the shadow takes the condition, nothing is read.
            std::shared_ptr<ado::Recordset> deleted = canFilter ? nullptr : read(select);
            EXPECT_GT(execute(statement), 0) << statement;
            if (canFilter) {
                MirrorDelete(*local, statement);
            } else {
                DeleteMatchingRows(*deleted, *local, keys);
            }
            return canFilter;
        }
        automation::Collection values;
        automation::Collection written;
        ParseInsertStatement(statement, values, &written, *ui);
        const bool canSet = SetFieldValues(values, shadow.get());
        EXPECT_GT(execute(statement), 0) << statement;
        if (canSet) {
            MirrorInsert(*local, statement, *ui);
            return true;
        }
        // The new row is found by its id as the INSERT wrote it: 11 gives id=11. written keeps the
        // literal's quotes, which values has lost.
        const std::string select =
            BuildReselectQuery(statement, table, "insert", {"id=" + written.item("id").toString()}, *ui);
        AppendAllRows(*read(select), *local);
        return false;
    }

    // direct names the way that must be taken, so a needless fallback to reading again fails even
    // when the rows agree.
    void expectMirrored(const std::string& statement, bool direct) {
        EXPECT_EQ(runAndMirror(statement), direct) << statement;
        auto again = read("SELECT * FROM " + table + " ORDER BY id");
        EXPECT_EQ(rowsOf(*local), rowsOf(*again)) << statement;
    }

    // The steps build on each other, so their order matters. At the end rows 1 and 3 are deleted
    // and 10 and 11 have joined 2 and 4, which makes the four rows counted last.
    void mirrorsEveryKind() {
        makeItems();
        expectMirrored(edited(2, QueryType::Update, {{"name", "O'Brien"}, {"qty", ""}, {"made", "2024-06-07"}}), true);
        expectMirrored("UPDATE " + table + " SET qty=1, price=NULL WHERE upper(name)='PLUM'", false);
        // Prices are now 1.25 in row 1, 3.50 in row 2 and null in rows 3 and 4, so row 2 alone
        // matches; a null must not match locally either.
        expectMirrored("UPDATE " + table + " SET price=2.5 WHERE price > 1.3", true);
        expectMirrored(edited(1, QueryType::Delete, {}), true);
        expectMirrored("DELETE FROM " + table + " WHERE lower(name)='plum'", false);
        expectMirrored(
            edited(4, QueryType::Insert,
                   {{"id", "10"}, {"name", "new"}, {"stamp", "2024-07-08 09:10:11"}, {"made", "2024-07-08"}}),
            true);
        // an expression is no value the shadow can try: the row is read back
        expectMirrored("INSERT INTO " + table + "( id, name, qty ) VALUES( 11, lower('KIWI'), 3 )", false);
        EXPECT_EQ(rowsOf(*local).size(), 4u);
    }

    // A row found by a timestamp key at midnight, as the editor writes the restriction.
    void updatesByAMidnightKey() {
        const std::string days = alias == "pg" ? serverTableName("rec_days") : "rec_days";
        execute("DROP TABLE IF EXISTS " + days);
        execute("CREATE TABLE " + days + " (stamp timestamp primary key, note varchar(20))");
        auto keys = std::make_shared<automation::Collection>();
        keys->add(automation::Variant("stamp"), "stamp");
        // The empty result still has its fields, which give the model its rows: index 0 is stamp,
        // index 1 is note.
        auto empty = read("SELECT * FROM " + days);
        EditorStatementModel inserting(days, StatementTarget::of(dbms), keys);
        inserting.loadRecord(*empty);
        inserting.rows()[0].value = "2024-01-02";
        inserting.rows()[1].value = "a";
        inserting.setQueryType(QueryType::Insert);
        EXPECT_EQ(execute(inserting.BuildStatement()), 1);

        auto rows = read("SELECT * FROM " + days);
        EditorStatementModel model(days, StatementTarget::of(dbms), keys);
        model.loadRecord(*rows);
        // At midnight the loaded text is the date alone, yet the key restriction built for it has
        // to reach the stored moment; the count of 1 below proves that.
        EXPECT_EQ(model.rows()[0].loadedValue, "2024-01-02");
        model.rows()[1].value = "b";
        model.setQueryType(QueryType::Update);
        EXPECT_EQ(execute(model.BuildStatement()), 1) << model.BuildStatement();
        EXPECT_EQ(read("SELECT note FROM " + days)->fields().item("note").value().toString(), "b");
        execute("DROP TABLE " + days);
    }

    std::string alias;
    std::string dbms;
    std::string table;
    std::shared_ptr<ado::Recordset> local;
    std::shared_ptr<ado::Recordset> shadow;
};

TEST_F(RecordMirrorTest, SqliteLocalRowsEqualTheTableAfterEachStatement) {
    useSqlite();
    mirrorsEveryKind();
}

TEST_F(RecordMirrorTest, PostgreSqlLocalRowsEqualTheTableAfterEachStatement) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    usePostgres(source);
    mirrorsEveryKind();
    execute("DROP TABLE " + table);
}

TEST_F(RecordMirrorTest, SqliteUpdateByAMidnightTimestampKeyHitsItsRow) {
    useSqlite();
    updatesByAMidnightKey();
    // what the program stores for a midnight moment is the full text: a date alone misses it
    execute("CREATE TABLE probe (stamp timestamp)");
    execute("INSERT INTO probe VALUES ('2024-01-02 00:00:00')");
    // SQLite compares the two as texts, and the shorter one does not equal '2024-01-02 00:00:00',
    // so no row is changed.
    EXPECT_EQ(execute("UPDATE probe SET stamp = stamp WHERE stamp = '2024-01-02'"), 0);
}

TEST_F(RecordMirrorTest, PostgreSqlUpdateByAMidnightTimestampKeyHitsItsRow) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    usePostgres(source);
    updatesByAMidnightKey();
}

}  // namespace
}  // namespace tarnwick
