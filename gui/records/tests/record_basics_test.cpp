/*
 * Checks how a select statement is split into its database alias and its one table, how a table's
 * primary key columns are read, how the window for long texts behaves, and how a BLOB file is
 * prepared for opening. The parser is run over a table of statements, while the key lookup works
 * on a real SQLite file that the fixture's engine knows by an alias. The window test is one
 * sequence in which each step starts from the view and text left by the step before, so its steps
 * cannot be reordered. The BLOB test writes a file into a temporary folder and compares the
 * resulting paths, extensions and permissions.
 */
#include "common/helpers/single_table_query.h"
#include "common/store/table_key_fields.h"
#include "core/records/blob_launch.h"
#include "records/dlg_long_text.h"

#include "common/framework/form_conventions.h"
#include "common/framework/open_forms.h"
#include "common/framework/program_context.h"
#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "common/testing/window_look.h"
#include "test_services.h"

#include "ado/connection.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// One statement with its expected outcome. The alias and table are compared only when single is
// true, so rows for refused statements carry empty strings there as fillers.
struct SingleTableCase {
    const char* statement;
    bool single;
    const char* alias;
    const char* table;
};

class SingleTableQueryTest : public ::testing::TestWithParam<SingleTableCase> {};

TEST_P(SingleTableQueryTest, FindsTheAliasAndTheOneTable) {
    const SingleTableCase& c = GetParam();
    // Starting from "stale" makes an output the parser forgot to write show up as a mismatch. For
    // refused statements the outputs are not looked at here; EmptiesBothOutputsFirst covers them.
    std::string alias = "stale";
    std::string table = "stale";
    EXPECT_EQ(ParseSingleTableQuery(c.statement, alias, table), c.single) << c.statement;
    if (c.single) {
        EXPECT_EQ(alias, c.alias);
        EXPECT_EQ(table, c.table);
    }
}

// The alias comes from the "db1:" prefix or from "[db1]." before the table, and one of them must
// be there. When both are given they must agree apart from case, and the prefix's spelling is
// returned: "DB1: select * from [db1].t1" gives "DB1". Quotes stay part of the table name, a
// table's own short name is dropped ("emp e" gives "emp"), and a "from" inside a literal is not
// taken for the clause. Joins, comma lists, unions and subqueries are refused, since they involve
// more than one plain table.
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
                      // a quoted part with a blank inside a qualified name stays whole
                      SingleTableCase{"db1: select * from public.\"Order Lines\" o where o.a = 1", true, "db1",
                                      "public.\"Order Lines\""},
                      SingleTableCase{"db1: select * from `my db`.`x y`", true, "db1", "`my db`.`x y`"},
                      SingleTableCase{"select 'a:b' from [db1].t", false, "", ""},
                      SingleTableCase{"db1: select a from t union select a from u", false, "", ""},
                      SingleTableCase{"db1: select * from (select a from t) x", false, "", ""},
                      SingleTableCase{"db1: select * from t1 left outer join t2 on t1.a = t2.a", false, "", ""}));

// A refused statement must leave nothing from an earlier call behind, so a caller that reuses its
// strings cannot mistake an old alias or table for a new result.
TEST(SingleTableQuery, EmptiesBothOutputsFirst) {
    std::string alias = "old";
    std::string table = "old";
    EXPECT_FALSE(ParseSingleTableQuery("db1: delete", alias, table));
    EXPECT_EQ(alias, "");
    EXPECT_EQ(table, "");
}

class TableKeyFieldsTest : public ProgramFixture {};

TEST_F(TableKeyFieldsTest, ListsTheKeyColumnsByName) {
    // Table k has a key of two columns plus c outside it, so a count of 2 shows that ordinary
    // columns are left out. Table n has no key at all.
    const std::string file = makeSqliteFile(
        "keys.db", {"CREATE TABLE k (a INTEGER, b TEXT, c TEXT, PRIMARY KEY (a, b))", "CREATE TABLE n (a INTEGER)"});
    engine->AddDbAlias("kdb", file);
    const auto keys = GetTableKeyFields(*context, *engine, "kdb", "k");
    ASSERT_EQ(keys->count(), 2u);
    // Each entry is found under the column's name and also holds that name as its value.
    EXPECT_EQ(keys->item("a").toString(), "a");
    EXPECT_EQ(keys->item("b").toString(), "b");
    // A table without a primary key is a normal case giving an empty collection, whereas an
    // unknown alias is an error that throws.
    EXPECT_EQ(GetTableKeyFields(*context, *engine, "kdb", "n")->count(), 0u);
    EXPECT_ANY_THROW(GetTableKeyFields(*context, *engine, "nosuch", "k"));
}

// One long line: unwrapped in Text1, wrapped in Text2 after "Word Wrap On"; Copy takes Text1
// in either view, edits of the wrapped view reaching it only after switching back; Exit keeps
// the view for the next text, the close box unloads the window.
TEST(DlgLongText, TwoViewsCopyOfText1AndOneInstance) {
    std::shared_ptr<ScriptedUserInterface> ui = std::make_shared<ScriptedUserInterface>();
    ProgramContext context(ui);
    QWidget frame;
    context.setFrame(&frame);
    // 3000 times the letter é with no blank or line break, so the text is a single line and also
    // shows whether non-ASCII characters survive the views and the clipboard.
    const QString text = QString(3000, QChar(0xE9));
    DlgLongText* window = &context.defaultInstance<DlgLongText>();
    window->showText(text);
    EXPECT_EQ(window->windowTitle(), "CLOB Text Display");
    EXPECT_EQ(window->parentWidget(), &frame);
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(context.openForms().Exists("DlgLongText"));
    EXPECT_EQ(window->Text1().lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(window->Text1().isReadOnly());
    EXPECT_TRUE(window->Text2().isHidden());

    EXPECT_EQ(LookAtWindow(*window, "long-text"), std::vector<std::string>{});
    clickButton(*window, "WordWrapCmd");
    EXPECT_EQ(window->WordWrapCmd().text(), "Word Wrap Off");
    EXPECT_TRUE(window->Text2().isVisible());
    EXPECT_TRUE(window->Text1().isHidden());
    EXPECT_EQ(window->Text2().lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(window->Text2().toPlainText(), text);
    // The edit goes into Text2 only, so the first copy still yields the old text. Switching back
    // carries it into Text1; appendPlainText starts a new paragraph, hence the "\nedited" at the
    // end of the second copy.
    window->Text2().appendPlainText("edited");
    clickButton(*window, "CopyCmd");
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    clickButton(*window, "WordWrapCmd");
    clickButton(*window, "CopyCmd");
    EXPECT_EQ(QApplication::clipboard()->text(), text + "\nedited");

    // The window is left in the wrapped view before Exit, so that the next text has to appear in
    // Text2 if the view is kept. Exit merely hides the window, which is why the same instance
    // answers afterwards.
    clickButton(*window, "WordWrapCmd");
    clickButton(*window, "OKButton");
    EXPECT_TRUE(window->isHidden());
    context.defaultInstance<DlgLongText>().showText("second");
    EXPECT_EQ(&context.defaultInstance<DlgLongText>(), window);
    EXPECT_EQ(window->WordWrapCmd().text(), "Word Wrap Off");
    EXPECT_EQ(window->Text2().toPlainText(), "second");

    window->close();
    // The window is destroyed through a deferred delete, which Qt does not carry out merely
    // because events are processed here; sending those events explicitly forces it. From then on
    // the window pointer is dangling and must not be used.
    QTest::qWait(0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(context.loadedInstance<DlgLongText>());
    EXPECT_FALSE(context.openForms().Exists("DlgLongText"));
    // The wrapped view belongs to the instance, so a newly created window starts unwrapped again.
    DlgLongText& fresh = context.defaultInstance<DlgLongText>();
    EXPECT_EQ(fresh.WordWrapCmd().text(), "Word Wrap On");
    // The frame is declared after the context and so is destroyed first, deleting any child
    // windows with it; the new window is unloaded before that happens.
    Unload(fresh);
}

// Opening a cell by a type: sound and movie as they are under "avi", text under "txt", an
// image a private copy named after its kind, an extension a private copy with it; types that
// would run the content are refused.
TEST(BlobOpening, TypesAndPrivateCopies) {
    const std::string folder = makeTempFolder("blobs");
    const std::string cell = folder + "/MainWinBLOB1_3";
    // The file name has no extension, so the "gif" expected for type "image" can only come from
    // the leading bytes of the content.
    std::ofstream(cell, std::ios::binary) << "GIF89a....";
    struct Case {
        const char* type;
        const char* extension;
        std::string file;
    };
    // An expected file equal to the cell means it is opened in place; otherwise the copy's name is
    // the cell's path plus the extension, as in "MainWinBLOB1_3.pdf".
    for (const Case& c : {Case{"sound", "avi", cell}, Case{"movie", "avi", cell}, Case{"text", "txt", cell},
                          Case{"image", "gif", cell + ".gif"}, Case{"pdf", "pdf", cell + ".pdf"}}) {
        SCOPED_TRACE(c.type);
        const BlobOpening opening = PrepareBlobOpening(cell, c.type);
        EXPECT_EQ(opening.extension, c.extension);
        EXPECT_EQ(opening.file, c.file);
        // A copy must be readable and writable by its owner alone, whatever the permissions of the
        // cell's file are.
        EXPECT_EQ(std::filesystem::status(opening.file).permissions() & std::filesystem::perms::all,
                  c.file == cell ? std::filesystem::status(cell).permissions() & std::filesystem::perms::all
                                 : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // Besides types that would run, in either case of letters, an extension with a blank, a path
    // or a second dot is refused, and so is an empty one.
    for (const char* refused : {"sh", "DESKTOP", "so", "exe", "p df", "../x", "tar.gz", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(PrepareBlobOpening(cell, refused), RefusedBlobType);
    }
    // The refusal has to come before any copying, so no file with the refused extension is left on
    // disk.
    EXPECT_FALSE(std::filesystem::exists(cell + ".sh"));
    EXPECT_THROW(OpenBlobFile(cell, "zzzq"), std::runtime_error);  // no program for the type
    std::filesystem::remove_all(folder);
}

}  // namespace
