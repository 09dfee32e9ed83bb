#include "records/dlg_long_text.h"
#include "records/single_table_query.h"
#include "records/table_key_fields.h"

#include "common/testing/program_fixture.h"
#include "common/testing/widget_finder.h"

#include "ado/connection.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

struct SingleTableCase {
    const char* statement;
    bool single;
    const char* alias;
    const char* table;
};

class SingleTableQueryTest : public ::testing::TestWithParam<SingleTableCase> {};

TEST_P(SingleTableQueryTest, FindsTheAliasAndTheOneTable) {
    const SingleTableCase& c = GetParam();
    std::string alias = "stale";
    std::string table = "stale";
    EXPECT_EQ(ParseSingleTableQuery(c.statement, alias, table), c.single) << c.statement;
    if (c.single) {
        EXPECT_EQ(alias, c.alias);
        EXPECT_EQ(table, c.table);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, SingleTableQueryTest,
    ::testing::Values(SingleTableCase{"db1: select * from t1", true, "db1", "t1"},
                      SingleTableCase{" db1 : SELECT a FROM t1 WHERE a = 1", true, "db1", "t1"},
                      SingleTableCase{"select * from [db1].t1 where x = 'a, b'", true, "db1", "t1"},
                      SingleTableCase{"DB1: select * from [db1].t1", true, "DB1", "t1"},
                      SingleTableCase{"db1: select * from [db2].t1", false, "", ""},
                      SingleTableCase{"db1: select * from t1, t2", false, "", ""},
                      SingleTableCase{"select * from t1", false, "", ""},
                      SingleTableCase{"db1: update t1 set a = 1", false, "", ""},
                      SingleTableCase{"db1: select 'from' from t1", true, "db1", "t1"},
                      SingleTableCase{"db1: select * from t1 order by a", true, "db1", "t1"},
                      SingleTableCase{"db1: select a, count(*) from t1 group by a", true, "db1", "t1"},
                      SingleTableCase{"db1: select * from t1 join t2 on t1.a = t2.a", false, "", ""},
                      SingleTableCase{"db1: SELECT * FROM emp WHERE x = 1", true, "db1", "emp"},
                      SingleTableCase{"db1: SELECT a FROM emp e ORDER BY a", true, "db1", "emp"},
                      SingleTableCase{"db1: SELECT a FROM emp e\r\nWHERE a = 1", true, "db1", "emp"},
                      SingleTableCase{"SELECT * FROM [db1].emp", true, "db1", "emp"},
                      SingleTableCase{"SELECT * FROM [db1].emp e where e.a = 2", true, "db1", "emp"},
                      SingleTableCase{"db1: SELECT * FROM [db2].emp", false, "", ""},
                      SingleTableCase{"SELECT * FROM emp", false, "", ""},
                      SingleTableCase{"db1: SELECT 1", false, "", ""},
                      SingleTableCase{"db1: select * from \"my table\" t", true, "db1", "\"my table\""},
                      SingleTableCase{"db1: select * from hr.emp e", true, "db1", "hr.emp"},
                      SingleTableCase{"select 'a:b' from [db1].t", false, "", ""},
                      SingleTableCase{"db1: select a from t union select a from u", false, "", ""},
                      SingleTableCase{"db1: select * from (select a from t) x", false, "", ""},
                      SingleTableCase{"db1: select * from t1 left outer join t2 on t1.a = t2.a", false, "", ""}));

TEST(SingleTableQuery, EmptiesBothOutputsFirst) {
    std::string alias = "old";
    std::string table = "old";
    EXPECT_FALSE(ParseSingleTableQuery("db1: delete", alias, table));
    EXPECT_EQ(alias, "");
    EXPECT_EQ(table, "");
}

class TableKeyFieldsTest : public ProgramFixture {};

TEST_F(TableKeyFieldsTest, ListsTheKeyColumnsByName) {
    const std::string file = makeSqliteFile(
        "keys.db", {"CREATE TABLE k (a INTEGER, b TEXT, c TEXT, PRIMARY KEY (a, b))", "CREATE TABLE n (a INTEGER)"});
    engine->AddDbAlias("kdb", file);
    const auto keys = GetTableKeyFields(*context, *engine, "kdb", "k");
    ASSERT_EQ(keys->count(), 2u);
    EXPECT_EQ(keys->item("a").toString(), "a");
    EXPECT_EQ(keys->item("b").toString(), "b");
    EXPECT_EQ(GetTableKeyFields(*context, *engine, "kdb", "n")->count(), 0u);
    EXPECT_ANY_THROW(GetTableKeyFields(*context, *engine, "nosuch", "k"));
}

TEST(DlgLongText, ShowsTheWholeTextWrappedAndCopiesIt) {
    std::shared_ptr<ScriptedUserInterface> ui = std::make_shared<ScriptedUserInterface>();
    ProgramContext context(ui);
    DlgLongText dialog(context, nullptr);
    const QString text = QString(1200, QChar(0xE9));
    dialog.showText(text);
    EXPECT_EQ(dialog.windowTitle(), "CLOB Text Display");
    EXPECT_EQ(dialog.Text1().toPlainText(), text);
    EXPECT_TRUE(dialog.Text1().isReadOnly());
    EXPECT_EQ(dialog.Text1().lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QTest::mouseClick(&findWidget<QPushButton>(dialog, "CopyCmd"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

}  // namespace
