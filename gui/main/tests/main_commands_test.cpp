// The commands of the main window's menus and toolbar: the later parts' entries, the Edit
// items, the program folder in the status bar, the help pages and the ODBC administrator.

#include "form_main_fixture.h"
#include "main_window_fixture.h"

#include "main/dlg_new_table.h"
#include "main/main_commands.h"
#include "main/query_pane.h"

#include "common/testing/recording_program.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "ado/connection.h"
#include "test_services.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Finds menu items and toolbar buttons alike, since both are QAction children of the window, at
// any depth. An unknown name throws, so the test fails with that name instead of using a null
// pointer.
QAction& command(const QWidget& form, const char* name) {
    auto* action = form.findChild<QAction*>(QLatin1String(name));
    if (!action) throw WidgetNotFound(std::string("no item or button ") + name);
    return *action;
}

// Entries that write down each call with its arguments.
ProgramEntries recordingEntries(std::vector<std::string>& calls) {
    // The entries copy the record lambda, but that lambda holds a reference to calls, so the
    // vector must outlive the window's use of these entries. Names are written in brackets to make
    // an empty argument visible: "OpenValidationJob []".
    ProgramEntries entries;
    const auto record = [&calls](std::string call) { calls.push_back(std::move(call)); };
    entries.DoDataService = [=](ProgramContext&, std::int16_t index) {
        record("DoDataService " + std::to_string(index));
    };
    entries.OpenDataTransJob = [=](ProgramContext&, const std::string& name, const std::string& type) {
        record("OpenDataTransJob [" + name + "][" + type + "]");
    };
    entries.OpenValidationJob = [=](ProgramContext&, const std::string& name) {
        record("OpenValidationJob [" + name + "]");
    };
    entries.OpenBatchJob = [=](ProgramContext&, const std::string& name) { record("OpenBatchJob [" + name + "]"); };
    entries.OpenTaskManagement = [=](ProgramContext&) { record("OpenTaskManagement"); };
    entries.doDeleteJob = [=](ProgramContext&) { record("doDeleteJob"); };
    entries.doEditJob = [=](ProgramContext&) { record("doEditJob"); };
    entries.doEditCopyDbJob = [=](ProgramContext&) { record("doEditCopyDbJob"); };
    entries.doSubmitJob = [=](ProgramContext&) { record("doSubmitJob"); };
    entries.doNewCopyDbJob = [=](ProgramContext&) { record("doNewCopyDbJob"); };
    entries.doDeleteTask = [=](ProgramContext&) { record("doDeleteTask"); };
    entries.doEditTask = [=](ProgramContext&) { record("doEditTask"); };
    entries.doViewTaskResult = [=](ProgramContext&) { record("doViewTaskResult"); };
    entries.doDeleteTaskResult = [=](ProgramContext&) { record("doDeleteTaskResult"); };
    entries.doSaveBlobToFile = [=](ProgramContext&) { record("doSaveBlobToFile"); };
    entries.doLoadBlobFromFile = [=](ProgramContext&) { record("doLoadBlobFromFile"); };
    entries.ShowBlobViewer = [=](ProgramContext&) { record("ShowBlobViewer"); };
    return entries;
}

TEST_F(MainWindowTest, EachItemAndButtonOfTheLaterPartsCallsItsEntry) {
    std::vector<std::string> calls;
    main->setEntries(recordingEntries(calls));
    // In this menu state the listed actions are enabled. The loop asserts that before it triggers
    // them, so a call that does not arrive points to the wiring and not to the state.
    main->commands().SetMenuState("has_alias");
    struct Case {
        const char* name;
        const char* call;
    };
    // Several names may share one call, such as a menu item and its toolbar button. The
    // DoDataService rows differ in the number alone, so a mixed-up index shows as a wrong text.
    const Case cases[] = {
        {"mnuCopyDB", "doNewCopyDbJob"},
        {"mnuNewClone", "doNewCopyDbJob"},
        {"copyDB", "doNewCopyDbJob"},
        {"mnuOldCopyDB", "doEditCopyDbJob"},
        {"mnuDataCopy", "DoDataService 1"},
        {"data_srv", "DoDataService 1"},
        {"mnuDataMove", "DoDataService 5"},
        {"mnuDataComp", "DoDataService 0"},
        {"mnuDeleteDiff", "DoDataService 2"},
        {"mnuValidation", "OpenValidationJob []"},
        {"mnuNewValidation", "OpenValidationJob []"},
        {"validation", "OpenValidationJob []"},
        {"mnySaveBlob", "doSaveBlobToFile"},
        {"mnuLoadBlob", "doLoadBlobFromFile"},
        {"mnuShowBlob", "ShowBlobViewer"},
        {"picture", "ShowBlobViewer"},
        {"mnuNewDataTrans", "OpenDataTransJob [][]"},
        {"mnuNewBatch", "OpenBatchJob []"},
        {"mnuDeleteJob", "doDeleteJob"},
        {"mnuEditJob", "doEditJob"},
        {"mnuSubmitJob", "doSubmitJob"},
        {"mnuTask", "OpenTaskManagement"},
        {"task", "OpenTaskManagement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        ASSERT_TRUE(command(*main, c.name).isEnabled());
        command(*main, c.name).trigger();
        // Compares the whole list, so a second call or a call to another entry fails as well as a
        // missing one.
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
    }
    // the Job menu's task items are never shown (so disabled as well), but they are wired
    const Case hidden[] = {
        {"mnuDeleteTask", "doDeleteTask"},
        {"mnuEditTask", "doEditTask"},
        {"mnuViewTaskRes", "doViewTaskResult"},
        {"mnuDeleteTaskRes", "doDeleteTaskResult"},
    };
    for (const Case& c : hidden) {
        SCOPED_TRACE(c.name);
        calls.clear();
        EXPECT_FALSE(command(*main, c.name).isVisible());
        // trigger() reaches the entry although the item cannot be seen, so the connection can be
        // checked without opening a menu.
        command(*main, c.name).trigger();
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
    }
}

TEST_F(MainWindowTest, AFailingCommandShowsItsErrorAndTheWindowGoesOn) {
    ProgramEntries entries;
    // The exception has to be caught inside the command: its text becomes the expected message,
    // and trigger() returns normally to the test.
    entries.doSubmitJob = [](ProgramContext&) { throw std::runtime_error("The job cannot be submitted."); };
    main->setEntries(entries);
    ui->expectMessage("The job cannot be submitted.");
    command(*main, "mnuSubmitJob").trigger();
    ui->verify();
    EXPECT_TRUE(command(*main, "mnuSubmitJob").isEnabled());
}

TEST_F(MainWindowTest, TheCreateTableItemAndButtonOpenTheCreateTableDialog) {
    for (const char* name : {"mnuNewTable2", "create_table"}) {
        SCOPED_TRACE(name);
        command(*main, name).trigger();
        QWidget& dialog = context->defaultInstance<DlgNewTable>();
        EXPECT_TRUE(dialog.isVisible());
        // Hides the dialog so that the second round proves that its own command showed it, not the
        // first one.
        dialog.hide();
    }
}

TEST_F(MainWindowTest, AddUserShowsItsDialogAndExitClosesTheProgram) {
    ASSERT_TRUE(startCancelled());
    // Set up before the command is triggered, because it must already be waiting when the dialog
    // appears; it then presses Cancel so that the command can finish.
    WhenShown addUser("DlgAddUser", [](QWidget& dialog) { clickButton(dialog, "CancelButton"); });
    command(*main, "mnuAddUser").trigger();
    EXPECT_TRUE(addUser.fired());

    command(*main, "mnuExit").trigger();
    // Qt carries out deleteLater() from an event loop, and none is running here, so the pending
    // deletions are delivered by hand. Without this the two pointers below could still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(main.isNull());
}

TEST_F(MainWindowTest, TheCrystalItemsAreDisabledForTheRun) {
    ASSERT_TRUE(startCancelled());
    for (const char* name : {"mnuMakeRpt", "mnuEditCrystal", "mnuRstToRpt"}) {
        EXPECT_FALSE(command(*main, name).isEnabled()) << name;
        EXPECT_EQ(command(*main, name).toolTip(), "Crystal Reports is not available on Linux") << name;
    }
    // Setting the entries anew must not bring the item back to life.
    main->setEntries({});
    EXPECT_FALSE(command(*main, "mnuEditCrystal").isEnabled());
}

TEST_F(MainWindowTest, TheAppPathItemShowsThenHidesTheProgramFolder) {
    ASSERT_TRUE(startCancelled());
    QLabel& panel = main->StatusPanel("AppPath");
    QAction& item = command(*main, "mnuAppPath");
    // isHidden() asks for the panel's own state and does not depend on whether the window around
    // it is on the screen, as isVisible() would.
    EXPECT_TRUE(panel.isHidden());
    item.trigger();
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(panel.text().toStdString(), home);
    // The item's text names what the next click will do, so it changes together with the panel.
    EXPECT_EQ(item.text(), "Hide App Path");
    item.trigger();
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(item.text(), "Show App Path");
}

TEST_F(MainWindowTest, TheHelpItemsOpenTheirPagesInTheBrowserInstallingThem) {
    ASSERT_TRUE(startCancelled());
    RecordingProgram browser("xdg-open");
    // Its folder comes first on PATH, so the recording xdg-open is found before one installed on
    // the system. The rest of PATH stays for other programs.
    ScopedEnvironment path("PATH", browser.folder() + ":" + qEnvironmentVariable("PATH").toStdString());
    const std::string page = home + "/zelk_help/GHelpIndex.html";
    command(*main, "mnuGenH").trigger();
    EXPECT_EQ(browser.waitForArguments(), QStringList{QString::fromStdString(page)});
    // The page was not put there by the test: the command itself installs it before opening it.
    // file_size throws if the file is missing.
    EXPECT_TRUE(std::filesystem::file_size(page) > 0);

    // A new recorder keeps the arguments of the first command from answering the second wait. Its
    // folder goes in front of the first one, which is still on PATH.
    RecordingProgram secondBrowser("xdg-open");
    ScopedEnvironment secondPath("PATH", secondBrowser.folder() + ":" + qEnvironmentVariable("PATH").toStdString());
    // Written after the first command, which has created the zelk_help folder. It stands for a
    // page that is already there when its command runs.
    std::ofstream(home + "/zelk_help/QStartIndex.html") << "<p>our own</p>";
    command(*main, "mnuSynH").trigger();
    EXPECT_EQ(secondBrowser.waitForArguments(),
              QStringList{QString::fromStdString(home + "/zelk_help/QStartIndex.html")});
    std::ifstream kept(home + "/zelk_help/QStartIndex.html");
    // The text is unchanged, so installing fills in a missing page but does not overwrite an
    // existing one.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "<p>our own</p>");
}

TEST_F(MainWindowTest, AHelpPageThatCannotBeWrittenOrABrowserThatCannotStartIsReported) {
    ASSERT_TRUE(startCancelled());
    // a file where the help folder should be
    std::ofstream(home + "/zelk_help") << "x";
    ui->expectMessageContaining(home + "/zelk_help/GHelpIndex.html");
    command(*main, "mnuGenH").trigger();
    ui->verify();

    // With the blocking file gone the page can be written, which leaves the missing browser as the
    // reason for the next message.
    std::filesystem::remove(home + "/zelk_help");
    const std::string emptyFolder = makeTempFolder("no-browser");
    // PATH holds nothing but an empty folder, so no opener can be found by name.
    ScopedEnvironment path("PATH", emptyFolder);
    ui->expectMessage(
        "No program is set to open the help page: set $VISUAL or $EDITOR, or a default application for "
        "text/html");
    command(*main, "mnuSynH").trigger();
    ui->verify();
    std::filesystem::remove_all(emptyFolder);
}

// xdg-open that finds no application says so only by its exit status: the user is told.
TEST_F(MainWindowTest, ABrowserOrEditorThatFindsNoApplicationIsReported) {
    ASSERT_TRUE(startCancelled());
    const std::string folder = makeTempFolder("failing-opener");
    {
        // The inner block closes the stream before the script is used: this flushes the text, and
        // Linux refuses to execute a file that is still open for writing.
        std::ofstream script(folder + "/xdg-open");
        script << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    }
    // A file made by ofstream has no execute permission, and without it the script could not be
    // started.
    std::filesystem::permissions(folder + "/xdg-open", std::filesystem::perms::owner_all);
    ScopedEnvironment path("PATH", folder + ":" + qEnvironmentVariable("PATH").toStdString());
    // Empties both editor variables, so that an editor set in the tester's environment does not
    // take the place of the failing xdg-open.
    ScopedEnvironment noVisual("VISUAL", "");
    ScopedEnvironment noEditor("EDITOR", "");
    ScopedEnvironment userIni("ODBCINI", folder + "/odbc.ini");
    const std::pair<const char*, std::string> commands[] = {
        {"mnuGenH", "the help page: set $VISUAL or $EDITOR, or a default application for text/html"},
        {"mnuNewODBC", "odbc.ini: set $VISUAL or $EDITOR, or a default application for text/plain"},
    };
    for (const auto& [item, message] : commands) {
        SCOPED_TRACE(item);
        // The opener starts and then fails, so its message may come after trigger() has returned.
        // The wait is for the count to rise above this value, so the message of the first round
        // cannot satisfy the second.
        const std::size_t before = ui->asked().size();
        ui->expectMessage("No program is set to open " + message);
        command(*main, item).trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui->asked().size() > before; }, 5000));
        ui->verify();
    }
    std::filesystem::remove_all(folder);
}

TEST_F(MainWindowTest, TheOdbcAdministratorIsTheUsersOdbcIniInTheEditor) {
    // Both the program and the ini file have a space in their names. The quotes in VISUAL hold the
    // program path together, and the file must arrive as a single argument, not as two.
    RecordingProgram editor("my editor");
    const std::string odbcIni = editor.folder() + "/user odbc.ini";
    ScopedEnvironment userIni("ODBCINI", odbcIni);
    ScopedEnvironment visual("VISUAL", "\"" + editor.path() + "\"");
    command(*main, "mnuNewODBC").trigger();
    EXPECT_EQ(editor.waitForArguments(), QStringList{QString::fromStdString(odbcIni)});
    struct stat made {};
    // The file did not exist before: the command creates it empty, with access for its owner only,
    // so that the editor has something to open.
    ASSERT_EQ(::stat(odbcIni.c_str(), &made), 0);
    EXPECT_EQ(made.st_size, 0);
    EXPECT_EQ(made.st_mode & 0777, 0600u);
}

TEST_F(MainWindowTest, AnOdbcIniThatCannotBeMadeOrAnEditorThatCannotStartIsReported) {
    const std::string folder = makeTempFolder("odbc-admin");
    {
        // The folder "missing" does not exist, so the ini file cannot be created in it. The block
        // ends this setting before the next ODBCINI is set.
        ScopedEnvironment userIni("ODBCINI", folder + "/missing/odbc.ini");
        ui->expectMessageContaining(folder + "/missing/odbc.ini");
        command(*main, "mnuNewODBC").trigger();
        ui->verify();
    }
    // Now the file can be made, and the editor path that leads nowhere is what fails.
    ScopedEnvironment userIni("ODBCINI", folder + "/odbc.ini");
    ScopedEnvironment visual("VISUAL", folder + "/no-such-editor");
    ui->expectMessage(
        "No program is set to open odbc.ini: set $VISUAL or $EDITOR, or a default application for "
        "text/plain");
    command(*main, "mnuNewODBC").trigger();
    ui->verify();
    std::filesystem::remove_all(folder);
}

// The main window with the alias db1 chosen in the object pane and shown, so that its controls
// can have the focus.
class ChosenAliasCommandTest : public FormMainFixture {
protected:
    void SetUp() override {
        FormMainFixture::SetUp();
        // The values differ in length on purpose of the grid test: 1 and 22, 'xy' and 'c' make the
        // padding of the fixed-width copy visible.
        const std::string path = makeSqliteFile(
            "db1.db", {"CREATE TABLE customers (ID INTEGER PRIMARY KEY, NAME TEXT)",
                       "INSERT INTO customers VALUES (1, 'xy')", "INSERT INTO customers VALUES (22, 'c')"});
        engine->AddDbAlias("db1", path);
        QComboBox& aliases = findWidget<QComboBox>(*main, "DBO_AliasCombo");
        aliases.addItem("db1");
        aliases.setCurrentIndex(0);
        // Qt emits activated() when a user picks an entry, not when code sets the index, so the
        // choice has to be announced by hand.
        emit aliases.activated(0);
        main->show();
        main->activateWindow();
    }

    // Copy takes its source from the focus, so the control gets the focus first and that is
    // checked. The clipboard starts with "before": a copy that does nothing returns this word and
    // not the result of an earlier copy.
    QString copiedFrom(QWidget& control) {
        QGuiApplication::clipboard()->setText("before");
        control.setFocus();
        EXPECT_EQ(main->focusWidget(), &control);
        command(*main, "mnuCopy").trigger();
        return QGuiApplication::clipboard()->text();
    }
};

TEST_F(ChosenAliasCommandTest, TheSavedQueryItemsAndButtonsShowTheirDialogs) {
    // The saved query is inserted for user 1, so that the load and delete dialogs have an entry to
    // list.
    context->setUserId("1");
    context->appDbConnection()->execute(
        "INSERT INTO QUERY (USER_ID, QUERY_NAME, QUERY_DEF) VALUES (1, 'all customers', 'SELECT * FROM "
        "[db1].customers')");
    struct Case {
        const char* name;
        const char* dialog;
    };
    for (const Case& c :
         {Case{"mnuSaveQuery", "DlgGetObjName"}, Case{"save_qry", "DlgGetObjName"}, Case{"mnuLoadQry", "DlgGetItem"},
          Case{"load_qry", "DlgGetItem"}, Case{"mnuDeleteQuery", "DlgDelete"}}) {
        SCOPED_TRACE(c.name);
        // Rejecting the dialog ends it without saving, loading or deleting, so the next round
        // finds the same saved query.
        WhenShown dialog(c.dialog, [](QWidget& shown) { static_cast<QDialog&>(shown).reject(); });
        command(*main, c.name).trigger();
        EXPECT_TRUE(dialog.fired());
    }
}

TEST_F(ChosenAliasCommandTest, TheTableListCopiesItsSelectAndTheQueryBoxItsSelection) {
    auto& tables = findWidget<QListWidget>(*main, "DBO_TableList");
    tables.setCurrentRow(0);
    EXPECT_EQ(copiedFrom(tables), "SELECT ID, NAME FROM [db1].customers");

    main->txtQuery().setPlainText("SELECT 1 FROM customers");
    QTextCursor cursor = main->txtQuery().textCursor();
    // "SELECT " takes positions 0 to 6, so the selection from 7 to 8 covers just the "1".
    cursor.setPosition(7);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    main->txtQuery().setTextCursor(cursor);
    EXPECT_EQ(copiedFrom(main->txtQuery()), "1");
}

TEST_F(ChosenAliasCommandTest, TheResultGridCopiesInTheFormatChosen) {
    main->txtQuery().setPlainText("SELECT ID, NAME FROM [db1].customers ORDER BY ID");
    main->queryPane().doExecuteQuery();
    QWidget& grid = findWidget<QWidget>(*main, "DataGridQuery");
    ASSERT_FALSE(grid.isHidden());

    // Each column is as wide as its longest text, header included, and is followed by one space.
    // ID is 2 wide and NAME 4, so the second row is "1 " and "xy  " with a space after each. CRLF
    // stands between the rows but not after the last.
    EXPECT_EQ(copiedFrom(grid), "ID NAME \r\n1  xy   \r\n22 c    ");
    command(*main, "mnuVarTextFormat").trigger();
    EXPECT_EQ(context->copyFormat(), "Text");
    // Skipping empty parts leaves open whether the text format ends with a CRLF.
    EXPECT_EQ(copiedFrom(grid).split("\r\n", Qt::SkipEmptyParts), QStringList({"ID,NAME", "1,xy", "22,c"}));
    command(*main, "mnuHTMLFormat").trigger();
    EXPECT_EQ(context->copyFormat(), "HTML");
    // Called for its effect on the clipboard: the plain text it returns would not show whether
    // HTML was placed there too.
    copiedFrom(grid);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasHtml());
    EXPECT_TRUE(data->html().contains("xy"));
    EXPECT_TRUE(data->text().contains("xy"));
    command(*main, "mnuFixTextFormat").trigger();
    EXPECT_EQ(context->copyFormat(), "FixedText");
}

}  // namespace

// The toolbar's clipboard buttons do what the Edit items do: Cut and Paste on the query box, and
// the window's own Copy, which copies the chosen table's SELECT from the table list.
TEST_F(ChosenAliasCommandTest, TheClipboardButtonsActAsTheEditItems) {
    auto& tables = findWidget<QListWidget>(*main, "DBO_TableList");
    tables.setCurrentRow(0);
    for (const bool toolbar : {true, false}) {
        SCOPED_TRACE(toolbar ? "toolbar" : "menu");
        // Each round starts from the full text again, and the steps build on each other: Cut
        // empties the box and fills the clipboard, and Paste brings the text back from there.
        main->txtQuery().setPlainText("select 1");
        main->txtQuery().setFocus();
        main->txtQuery().selectAll();
        command(*main, toolbar ? "cut" : "mnuCut").trigger();
        EXPECT_EQ(main->txtQuery().toPlainText(), "");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "select 1");
        command(*main, toolbar ? "paste" : "mnuPaste").trigger();
        EXPECT_EQ(main->txtQuery().toPlainText(), "select 1");
        // Moves the focus off the query box, so Copy takes the table list. The clipboard still
        // holds "select 1" from the cut, so finding the table's SELECT proves that this copy took
        // place.
        tables.setFocus();
        command(*main, toolbar ? "copy" : "mnuCopy").trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "SELECT ID, NAME FROM [db1].customers");
    }
}
