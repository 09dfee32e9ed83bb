// The key-check windows: opened from the main window's hidden items and the "check_fk" key,
// checks on PostgreSQL and MariaDB with their result texts, the refusals and failures, the
// saved result, Exit with the column editor, and the panes within their limits.

#include "job_windows_fixture.h"

#include "jobs/dlg_check_key.h"

#include "controls/paned_window.h"
#include "controls/stretchable.h"

#include "common/framework/my_msg_box.h"
#include "common/testing/when_shown.h"

#include "ado/connection.h"
#include "test_services.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Drives the uniqueness and key-mapping windows through their own controls and compares the result
// pane, notices and saved file with exact texts. Helpers open a window, fill its boxes and click
// its buttons, so a test reads what a user would see. The two server tests share one path:
// makeTables creates the rows and stores the table names, then checksOn builds its inputs from
// those names, so it must run second. The other tests need no server: they cover opening and
// layout, or use a small SQLite file for refusals, saving and reopening. Windows are default
// instances of the context, so inputs set in one step are still there in the next.
class KeyCheckTest : public JobWindowsFixture {
protected:
    DlgCheckKey& uniqueness() {
        ShowCheckKey(*context);
        return context->defaultInstance<DlgCheckKey>();
    }
    DlgCheckMapping& mapping() {
        trigger("check_fk");
        return context->defaultInstance<DlgCheckMapping>();
    }
    static QLineEdit& box(QWidget& w, const char* name) { return findWidget<QLineEdit>(w, name); }
    static QString result(QWidget& w) { return findWidget<QPlainTextEdit>(w, "TxtResult").toPlainText(); }
    static void press(QWidget& w, const char* name) {
        QTest::mouseClick(&findWidget<QPushButton>(w, name), Qt::LeftButton);
    }

    // Presses Check expecting the message window with the text, answered with OK.
    void expectNotice(QWidget& w, const QString& text) {
        // The handler is set up before the click because the notice is modal: it has to be
        // answered from inside while the click is still being handled. The fired() check
        // afterwards catches the case where no notice came up, since the expectations in the
        // handler would then not have run.
        WhenShown notice("myMsgBox", [&](QWidget& shown) {
            EXPECT_EQ(findWidget<QLabel>(shown, "Message").text(), text);
            EXPECT_TRUE(shown.isModal());
            clickButton(shown, "OKButton");
        });
        press(w, "CmdCheckKey");
        EXPECT_TRUE(notice.fired());
    }

    // PK table P: ids 1 to 5, 2 twice, one null; FK table F: three keys P lacks. A clean copy C.
    void makeTables(ado::Connection& server) {
        pk = serverTableName("kc_pk");
        fk = serverTableName("kc_fk");
        clean = serverTableName("kc_clean");
        // Server tables can outlast a test run, so leftovers of the same names are dropped first;
        // otherwise CREATE TABLE would fail.
        for (const std::string& table : {pk, fk, clean}) server.execute("DROP TABLE IF EXISTS " + table);
        server.execute("CREATE TABLE " + pk + " (ID INTEGER, NAME VARCHAR(10))");
        server.execute("INSERT INTO " + pk + " VALUES (1, 'a'), (2, 'b'), (2, 'c'), (3, 'd'), (NULL, 'e'), (5, 'f')");
        server.execute("CREATE TABLE " + clean + " (ID INTEGER, NAME VARCHAR(10))");
        server.execute("INSERT INTO " + clean + " VALUES (1, 'a'), (2, 'b'), (3, 'c')");
        server.execute("CREATE TABLE " + fk + " (REF_ID INTEGER, NOTE VARCHAR(10))");
        server.execute("INSERT INTO " + fk + " VALUES (1, 'x'), (3, 'y'), (7, 'u'), (8, 'v'), (9, 'w'), (5, 'z')");
    }

    // Expects the same texts whichever server the alias stands for, so a change in wording or line
    // layout has to hold for both. The alias must already be registered and makeTables must have
    // run.
    void checksOn(const char* alias) {
        DlgCheckKey& unique = uniqueness();
        const QString at = QString("[%1].").arg(alias);
        box(unique, "TxtPkTable").setText(at + QString::fromStdString(clean) + "(ID)");
        // A filter of blanks alone has to count as no filter; the three distinct ids then pass.
        box(unique, "TxtPkFilter").setText("   ");
        press(unique, "CmdCheckKey");
        EXPECT_EQ(result(unique), "Uniqueness check OK");

        // The ids are 1, 2, 2, 3, null and 5. Unfiltered, the check fails on the repeated 2 and
        // the null. Without the 2s, the rows 1, 3, null and 5 still fail, which shows that a
        // single null key is bad by itself. Without the null as well, 1, 3 and 5 pass.
        box(unique, "TxtPkTable").setText(at + QString::fromStdString(pk) + "(ID)");
        press(unique, "CmdCheckKey");
        const QString failed = result(unique);
        EXPECT_TRUE(failed.startsWith("Uniqueness check failed, the bad records are\n")) << failed.toStdString();
        EXPECT_GE(failed.count('\n'), 3) << failed.toStdString();
        box(unique, "TxtPkFilter").setText("ID IS NULL OR ID <> 2");
        press(unique, "CmdCheckKey");
        EXPECT_TRUE(result(unique).startsWith("Uniqueness check failed")) << "the null key stays";
        box(unique, "TxtPkFilter").setText("ID IS NOT NULL AND ID <> 2");
        press(unique, "CmdCheckKey");
        EXPECT_EQ(result(unique), "Uniqueness check OK");

        // F refers to 1, 3, 7, 8, 9 and 5, and P holds 1, 2, 3 and 5, so 7, 8 and 9 are the bad
        // records. The filter REF_ID < 6 leaves 1, 3 and 5, which all have a match. P's repeated
        // and null ids do not disturb this check.
        DlgCheckMapping& map = mapping();
        box(map, "TxtFkTable").setText(at + QString::fromStdString(fk) + "(REF_ID)");
        box(map, "TxtPkTable").setText(at + QString::fromStdString(pk) + "(ID)");
        press(map, "CmdCheckKey");
        const QString bad = result(map);
        const QStringList lines = bad.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.value(0), "Key mapping check failed, There are 3 bad records as follows") << bad.toStdString();
        EXPECT_EQ(lines.size(), 5) << "the failure line, the header line and three rows\n" << bad.toStdString();
        for (const char* key : {"7", "8", "9"}) EXPECT_TRUE(bad.contains(key)) << key;
        box(map, "TxtFkFilter").setText("REF_ID < 6");
        press(map, "CmdCheckKey");
        EXPECT_EQ(result(map), "Key mapping check OK");
    }

    // Empty until makeTables fills them; checksOn puts them into the table boxes.
    std::string pk, fk, clean;
};

TEST_F(KeyCheckTest, HiddenItemsAndTheDispatcherKeyOpenTheSingleWindows) {
    for (QAction* button : main->Toolbar1().actions()) EXPECT_NE(button->objectName(), "check_fk");
    DlgCheckMapping& map = mapping();
    EXPECT_TRUE(map.isVisible());
    EXPECT_EQ(map.windowTitle(), "Tarnwick Check Key Mapping");
    EXPECT_TRUE(context->openForms().Exists("DlgCheckMapping"));

    // the menu items stay hidden; shown, they would open the same windows
    for (const char* hidden : {"mnuUnique", "mnuRelated"}) {
        auto* item = main->findChild<QAction*>(hidden);
        ASSERT_NE(item, nullptr) << hidden;
        EXPECT_FALSE(item->isVisible()) << hidden;
        item->setVisible(true);
        item->trigger();
    }
    // The menu item must bring back the window that check_fk opened, not build a second one, hence
    // the comparison of addresses.
    EXPECT_EQ(&context->defaultInstance<DlgCheckMapping>(), &map);
    ASSERT_NE(context->loadedInstance<DlgCheckKey>(), nullptr);
    DlgCheckKey& unique = *context->loadedInstance<DlgCheckKey>();
    EXPECT_TRUE(unique.isVisible());
    EXPECT_EQ(unique.windowTitle(), "Tarnwick Check Uniqueness");
    EXPECT_TRUE(context->openForms().Exists("DlgCheckKey"));
    // The uniqueness window has no foreign-key box, so the lookup by name has to throw.
    EXPECT_THROW(findWidget<QLineEdit>(unique, "TxtFkTable"), WidgetNotFound);

    // the Tags of the input pane, and the panes' limits when the container is resized
    EXPECT_EQ(tag(box(map, "TxtFkFilter")), ";OrigLeft=1150;OrigTop=1440;OrigWidth=5055;OrigHeight=405;");
    EXPECT_EQ(tag(findWidget<QLabel>(map, "LabelPkTable")), ";OrigLeft=120;OrigTop=1920;OrigWidth=825;OrigHeight=300;");
    EXPECT_EQ(tag(map.InputPane()), "PaneNum=1;PaneMin=480;PaneMax=10000;");
    EXPECT_EQ(tag(map.TxtResult()), "PaneNum=2;PaneMin=720;PaneMax=10000;");
    for (QWidget* window : {static_cast<QWidget*>(&unique), static_cast<QWidget*>(&map)}) {
        auto& keyCheck = dynamic_cast<KeyCheckWindow&>(*window);
        // At 96 dpi a pixel is 15 twips, so 60 pixels are 900 twips, less than the 480 + 720 the
        // two minimums need. The input pane keeps its minimum there and the result pane gives way,
        // so the latter's minimum is checked from 400 pixels (6000 twips) up. At 1200 pixels
        // (18000 twips) the input pane's maximum of 10000 can come into play. The slack of 15
        // allows one pixel of rounding.
        for (int height : {60, 400, 1200}) {
            keyCheck.PWin().resize(keyCheck.PWin().width(), height);
            keyCheck.PWin().Refresh();
            const float input = pixelsToTwips(keyCheck.InputPane().height());
            const float rest = pixelsToTwips(keyCheck.TxtResult().height());
            EXPECT_GE(input, 480 - 15) << height;
            EXPECT_LE(input, 10000 + 15) << height;
            if (height >= 400) {
                EXPECT_GE(rest, 720 - 15) << height;
            }
        }
    }
}

// Text planted in the result pane must survive a blank table, a malformed one and an unknown
// alias: a check that cannot run leaves the last result alone.
TEST_F(KeyCheckTest, RefusalsAndFailuresKeepTheResult) {
    engine->AddDbAlias("A", makeSqliteFile("a.db", {"CREATE TABLE t (ID INTEGER)", "INSERT INTO t VALUES (1)"}));
    DlgCheckKey& unique = uniqueness();
    findWidget<QPlainTextEdit>(unique, "TxtResult").setPlainText("earlier");
    box(unique, "TxtPkTable").setText("   ");
    expectNotice(unique, " Pk not defined");
    box(unique, "TxtPkTable").setText("[A].t ID");  // no key columns in parentheses
    // This failure is expected through the ui object, not as the myMsgBox window that expectNotice
    // answers, and must be announced before the click.
    ui->expectMessage("Bad arguments to fuction IsUnique() or IsRelated()");
    press(unique, "CmdCheckKey");
    box(unique, "TxtPkTable").setText("[nowhere].t(ID)");
    ui->expectMessageContaining("nowhere");
    press(unique, "CmdCheckKey");
    EXPECT_EQ(result(unique), "earlier");

    // Each table box is left empty in turn with the other filled, so each notice is tied to its
    // own missing input.
    DlgCheckMapping& map = mapping();
    box(map, "TxtPkTable").setText("[A].t(ID)");
    expectNotice(map, " Fk not defined");
    box(map, "TxtPkTable").setText("");
    box(map, "TxtFkTable").setText("[A].t(ID)");
    expectNotice(map, " Pk not defined");
    EXPECT_EQ(result(map), "");
}

TEST_F(KeyCheckTest, TheResultIsSavedWithCrLfAndExitKeepsTheInputs) {
    engine->AddDbAlias("A",
                       makeSqliteFile("a.db", {"CREATE TABLE t (ID INTEGER)", "INSERT INTO t VALUES (1), (1), (2)"}));
    DlgCheckKey& unique = uniqueness();
    box(unique, "TxtPkTable").setText("[A].t(ID)");
    press(unique, "CmdCheckKey");
    const QString shown = result(unique);
    // The steps below need a failure text, as its several lines give the line-end conversion
    // something to convert.
    ASSERT_TRUE(shown.startsWith("Uniqueness check failed")) << shown.toStdString();

    const std::string saved = home + "/result.txt";
    // Cancelling the file name dialog must leave no file behind; the same button is then pressed
    // again and given a real path.
    WhenShown cancel("DlgFileName", [&](QWidget& dialog) { clickButton(dialog, "cmdCancel"); });
    press(unique, "CmdSavaKeyTask");
    EXPECT_FALSE(std::filesystem::exists(saved));
    WhenShown ok("DlgFileName", [&](QWidget& dialog) {
        findWidget<QLineEdit>(dialog, "Text1").setText(QString::fromStdString(saved));
        clickButton(dialog, "cmdOK");
    });
    press(unique, "CmdSavaKeyTask");
    // Each line feed becomes CR LF and one more CR LF ends the file: a result "a\nb" is saved as
    // "a\r\nb\r\n".
    QString expected = shown;
    expected.replace('\n', "\r\n");
    EXPECT_EQ(fileContents(saved), expected.toStdString() + "\r\n");

    auto& editorOn = findWidget<QCheckBox>(unique, "EditorOn");
    editorOn.click();
    EXPECT_TRUE(columnEditor().isVisible());
    // Exit hides both windows but unloads neither: columnEditor() throws when the editor is not
    // loaded, and the reopened window is the same object with its table and result intact.
    press(unique, "OKButton");
    EXPECT_FALSE(unique.isVisible());
    EXPECT_FALSE(columnEditor().isVisible());
    DlgCheckKey& again = uniqueness();
    EXPECT_EQ(&again, &unique);
    EXPECT_EQ(box(again, "TxtPkTable").text(), "[A].t(ID)");
    EXPECT_EQ(result(again), shown);
}

TEST_F(KeyCheckTest, ChecksOnPostgres) {
    // Comes first because the macro supplies the name postgres that the next line passes on.
    TARNWICK_REQUIRE_SOURCE(postgres, Server::Postgres);
    makeTables(*addServerAlias("pg", postgres));
    checksOn("pg");
}

TEST_F(KeyCheckTest, ChecksOnMariaDb) {
    TARNWICK_REQUIRE_SOURCE(mariadb, Server::MariaDb);
    // The alias registered here must equal the one given to checksOn, which writes it in brackets
    // before each table name, as in [maria].
    makeTables(*addServerAlias("maria", mariadb));
    checksOn("maria");
}

}  // namespace
