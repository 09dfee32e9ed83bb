/*
 * Tests the alias and workspace commands from dialogs and menu items down to the engine's aliases
 * and the database windows. A typical test starts with no alias, announces the messages it expects
 * before the command that raises them, runs the command and then compares the alias box, the
 * engine and the windows, which can differ: a folder alias is listed and registered but has no
 * window. The log of initialised windows is not cleared during a test, so names add up over
 * several loads.
 */
#include "workspace_fixture.h"

#include "main/workspace_commands.h"

#include "common/dialogs/dlg_load_ws.h"
#include "common/dialogs/dlg_save_ws.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "common/testing/window_look.h"

#include "automation/collection.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace tarnwick;
using namespace tarnwick::testing;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// A folder holding one file of the kind, which the engine takes as an existing path.
std::string folderWith(const std::string& folder, const std::string& file) {
    fs::create_directories(folder);
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // folder is used.
    std::ofstream(folder + "/" + file) << "x\n";
    return folder;
}

void pressOkWithTheProposedWorkspace(ZelkLogonDlg& dialog) { clickButton(dialog, "OKButton"); }

}  // namespace

TEST_F(WorkspaceTest, TheFirstStartLandsOnTheExampleWorkspaceAndALaterStartKeepsTheUsersFile) {
    ASSERT_TRUE(start(pressOkWithTheProposedWorkspace));
    const std::string workspace = home + "/TestZelk.zelk";
    const std::string database = home + "/DataExample/mdb/Lab.mdb";
    for (const std::string& file : {home + "/Zelk.mdb", database, workspace})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(listed(), Names{"lab"});
    EXPECT_EQ(windows->initialised, Names{"lab"});
    // Asked for in capitals while the box lists lab: the search for a window ignores case.
    auto* window = dynamic_cast<TestDatabaseWindow*>(main->workspace().FindAliasWindow("LAB"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->alias->database(), database);
    EXPECT_TRUE(window->alias->IsOpened());
    const auto tables = window->alias->GetTables();
    Names tableNames;
    for (std::size_t i = 1; i <= tables->count(); ++i) tableNames.push_back(tables->item(i).toString());
    EXPECT_EQ(tableNames, (Names{"LAB_SAMPLE", "LAB_SAMPLE_ARCHIVE"}));
    EXPECT_TRUE(menuEnabled("mnuSaveSpace"));
    EXPECT_EQ(main->GetTaskStatus(), "AutoRun Off");

    // the user's own workspace of that name stays as it is
    main->workspace().doNewWorkspace();
    // Written under a second name and then renamed, which replaces the example workspace that the
    // first start left at this path.
    const std::string mine =
        writeWorkspace("TestZelk.zelk.new", {{"notes", folderWith(home + "/notes", "a.txt") + "/*.txt", "", "", ""}});
    fs::rename(mine, workspace);
    const std::string edited = fileContents(workspace);
    // A second start on the same home folder: the old frame and then the old context go before
    // openFrame sets up new ones.
    closeFrame();
    context.reset();
    openFrame(TestWindowEntries(windows));
    ASSERT_TRUE(start(pressOkWithTheProposedWorkspace));
    // Equal contents show that the start did not write the example over the file, and the alias
    // notes below that it was the file loaded.
    EXPECT_EQ(fileContents(workspace), edited);
    EXPECT_EQ(listed(), Names{"notes"});
}

TEST_F(WorkspaceTest, ATextFolderAliasIsListedWithoutAWindowOrAConnection) {
    startEmpty();
    addAlias([&](DlgAddAlias& dialog) {
        // Page 2 takes a folder, page 1 a database file and page 0 a data source.
        dialog.SSTab1().setCurrentIndex(2);
        typeInto(*dialog.findChild<QLineEdit*>("txtAliaName3"), "Notes");
        typeInto(*dialog.findChild<QLineEdit*>("txtDirName"),
                 QString::fromStdString(folderWith(home + "/notes", "a.txt")));
        findWidget<QRadioButton>(dialog, "OptionTXT").click();
    });
    // Typed as Notes and listed as notes: the alias name ends up in lower case.
    EXPECT_EQ(listed(), Names{"notes"});
    EXPECT_TRUE(windows->initialised.empty());
    const auto alias = context->requireEngine().GetDbAlias("notes");
    EXPECT_EQ(alias->database(), home + "/notes");
    // The alias is registered without being opened, yet the query menu below is enabled: a listed
    // alias is enough for that.
    EXPECT_FALSE(alias->IsOpened());
    EXPECT_TRUE(menuEnabled("mnuQueryMenu"));
}

TEST_F(WorkspaceTest, ADataSourceThatCannotBeOpenedIsNotAdded) {
    // the PostgreSQL driver of the test run serves the data source on a closed port
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    ASSERT_FALSE(pg.name.empty());
    usePrivateOdbcIni();
    startEmpty();
    // One failed attempt gives two messages, the driver's reason and the command's own.
    ui->expectMessageContaining("Connection refused").expectMessage("Failed to add dbalias far, cannot open it");
    addAlias(
        [&](DlgAddAlias& dialog) {
            typeInto(*dialog.findChild<QLineEdit*>("txtAliaName1"), "far");
            dialog.cboDSNList().setEditText(kClosedDsn);
        },
        {[&](DlgAddAlias& dialog) {
            // back as the user left it; given up
            EXPECT_EQ(dialog.findChild<QLineEdit*>("txtAliaName1")->text(), "far");
            EXPECT_EQ(dialog.cboDSNList().currentText(), kClosedDsn);
            clickButton(dialog, "cmdCancel");
        }});
    // The alias must be gone from the engine as well as from the box, or the name would stay taken
    // without the user seeing it.
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(registered().empty());
    EXPECT_FALSE(menuEnabled("mnuQueryMenu"));
}

// A refused alias (a name the engine does not take, a password the server does not take) brings
// the dialog back with every box as the user typed it, the password included, after the
// reason's message; the user mends the one box and the alias is added.
TEST_F(WorkspaceTest, ARefusedAliasComesBackAsTypedAndIsAddedOnceMended) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    startEmpty();
    struct Case {
        std::string what;
        // The page of the dialog; on page 0 the data source is typed too, apart from the boxes in
        // typed.
        int tab;
        std::vector<std::pair<const char*, std::string>> typed;  // box, text
        std::vector<std::string> messagesContaining;
        std::pair<const char*, std::string> mended;
        std::string added;
        bool window;
    };
    // The two refusals come from different places: the engine turns down the name with one
    // message, while the server turns down the password with two, the second from the command when
    // the connection cannot be opened.
    const std::vector<Case> cases = {
        {"a name the engine refuses",
         1,
         {{"txtAliaName2", "bad name"}, {"txtFileName", sqliteCopy("kept")}, {"txtUID2", "me"}, {"txtPWD2", "mine"}},
         {"bad name"},
         {"txtAliaName2", "kept_file"},
         "kept_file",
         true},
        {"a password the server refuses",
         0,
         {{"txtAliaName1", "pg_kept"}, {"txtUID1", pg.user}, {"txtPWD1", pg.password + "-wrong"}},
         {"password authentication failed", "Failed to add dbalias pg_kept, cannot open it"},
         {"txtPWD1", pg.password},
         "pg_kept",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& text : c.messagesContaining) ui->expectMessageContaining(text);
        const auto box = [](DlgAddAlias& dialog, const char* name) { return dialog.findChild<QLineEdit*>(name); };
        addAlias(
            [&](DlgAddAlias& dialog) {
                dialog.SSTab1().setCurrentIndex(c.tab);
                // The data source is a combo box, which the look-up of line edits by name does not
                // cover.
                if (c.tab == 0) dialog.cboDSNList().setEditText(QString::fromStdString(pg.name));
                for (const auto& [name, text] : c.typed) typeInto(*box(dialog, name), QString::fromStdString(text));
            },
            {[&](DlgAddAlias& dialog) {
                // Checked inside the second showing, so the messages must have come before the
                // dialog returned and not merely by the end of the test.
                ui->verify();
                EXPECT_EQ(dialog.SSTab1().currentIndex(), c.tab);
                for (const auto& [name, text] : c.typed)
                    EXPECT_EQ(box(dialog, name)->text().toStdString(), text) << name;
                if (c.tab == 0) {
                    EXPECT_EQ(dialog.cboDSNList().currentText().toStdString(), pg.name);
                }
                // An empty list means that nothing was found amiss with the look of the dialog;
                // the page number keeps the names of the two cases apart.
                EXPECT_EQ(LookAtWindow(dialog, "add-alias-refused-" + std::to_string(c.tab)),
                          std::vector<std::string>{});
                QLineEdit& mended = *box(dialog, c.mended.first);
                // Selected first so that the keys replace the refused text; otherwise kept_file
                // would be added to bad name.
                mended.selectAll();
                QTest::keyClicks(&mended, QString::fromStdString(c.mended.second));
                clickButton(dialog, "cmdOK");
            }});
        const std::vector<std::string> names = listed();
        EXPECT_NE(std::find(names.begin(), names.end(), c.added), names.end());
        // Whether the log holds the name is compared with the flag of the case, so a missing
        // window and an unwanted one both fail.
        EXPECT_EQ(
            std::find(windows->initialised.begin(), windows->initialised.end(), c.added) != windows->initialised.end(),
            c.window);
    }
    // Both cases run in one session, so kept_file and pg_kept make 2; a refused attempt that left
    // its alias behind would make more.
    EXPECT_EQ(registered().size(), 2u);
}

TEST_F(WorkspaceTest, BadInputIsRefusedWithTheEnginesOrTheFileChecksText) {
    startEmpty();
    // a name the engine does not take: the dialog comes back, and is given up
    ui->expectMessageContaining("bad name");
    addAlias(
        [&](DlgAddAlias& dialog) {
            dialog.SSTab1().setCurrentIndex(1);
            typeInto(*dialog.findChild<QLineEdit*>("txtAliaName2"), "bad name");
            typeInto(*dialog.findChild<QLineEdit*>("txtFileName"), QString::fromStdString(sqliteCopy("bad")));
        },
        {[](DlgAddAlias& dialog) { clickButton(dialog, "cmdCancel"); }});
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(registered().empty());
    // a missing workspace file, then an empty one, then a file that is no workspace
    ui->expectQuestion("File " + home + "/missing.zelk does not exist.\r\nChoose retry to repeat or cancel to quit",
                       ui::Answer::Cancel);
    loadWorkspace(home + "/missing.zelk");
    // Opening the stream creates the file and nothing is written, which leaves it at zero bytes.
    std::ofstream(home + "/empty.zelk").flush();
    ui->expectMessage(home + "/empty.zelk is empty.");
    loadWorkspace(home + "/empty.zelk");
    // This file has contents, so it gets past the check for an empty one and is refused for what
    // it holds.
    std::ofstream(home + "/foreign.zelk") << "not a workspace";
    ui->expectMessage(home + "/foreign.zelk is not a workspace file.");
    loadWorkspace(home + "/foreign.zelk");
    EXPECT_TRUE(listed().empty());
}

TEST_F(WorkspaceTest, AParadoxFolderIsListedAsItIsWithoutAConnection) {
    startEmpty();
    addAlias([&](DlgAddAlias& dialog) {
        dialog.SSTab1().setCurrentIndex(2);
        // relative to the program folder: the engine takes a folder name of plain characters
        fs::create_directories(home + "/paradox");
        typeInto(*dialog.findChild<QLineEdit*>("txtAliaName3"), "px");
        typeInto(*dialog.findChild<QLineEdit*>("txtDirName"), "paradox");
        findWidget<QRadioButton>(dialog, "OptionParadox").click();
    });
    EXPECT_EQ(listed(), Names{"px"});
    const auto alias = context->requireEngine().GetDbAlias("px");
    // The folder name is kept as typed and not turned into a full path.
    EXPECT_EQ(alias->database(), "paradox");
    EXPECT_FALSE(alias->IsOpened());
    EXPECT_TRUE(windows->initialised.empty());
}

TEST_F(WorkspaceTest, ALoadOpensTheConnectedAliasesInFileOrderAndDropsTheOthers) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    usePrivateOdbcIni();
    startEmpty();
    // The source that cannot be reached stands in the middle, so that third shows the load going
    // on after a failure.
    const std::string file = writeWorkspace("three.zelk", {{"first", sqliteCopy("first"), "", "", ""},
                                                           {"second", "", kClosedDsn, "", ""},
                                                           {"third", "", pg.name, pg.user, pg.password}});
    // writing the file removed the aliases from this session, and their kept passwords with them
    ui->expectInput("Password of the alias third of " + file + ":", pg.password)
        .expectMessageContaining("Connection refused")
        .expectMessage("\r\nsecond cannot be connected and is not loaded.");
    loadWorkspace(file);
    EXPECT_EQ(listed(), (Names{"first", "third"}));
    // second is missing here too: an alias whose connection fails does not get as far as a window.
    EXPECT_EQ(windows->initialised, (Names{"first", "third"}));
    EXPECT_EQ(registered(), (Names{"first", "third"}));
    // the first alias is chosen, so that the object pane shows its tables
    EXPECT_EQ(main->workspace().DBO_AliasCombo().currentText(), "first");
    EXPECT_TRUE(menuEnabled("mnuDataMenu"));
}

TEST_F(WorkspaceTest, ALoadRemovesTheOldAliasesFirstEvenWhenTheNewFileFails) {
    startEmpty();
    loadWorkspace(writeWorkspace("old.zelk", {{"old", sqliteCopy("old"), "", "", ""}}));
    // Makes sure that there is a window to remove; without it the empty lists at the end would
    // prove nothing.
    ASSERT_EQ(windowCaptions().size(), 1u);
    std::ofstream(home + "/foreign.zelk") << "not a workspace";
    ui->expectMessage(home + "/foreign.zelk is not a workspace file.");
    loadWorkspace(home + "/foreign.zelk");
    // The old aliases do not come back when the new file is refused: box, engine and windows stay
    // empty.
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(registered().empty());
    EXPECT_TRUE(windowCaptions().empty());
    EXPECT_EQ(main->workspace().FindAliasWindow("old"), nullptr);
    EXPECT_FALSE(menuEnabled("mnuSaveSpace"));
}

TEST_F(WorkspaceTest, AWindowThatFailsToLoadEndsTheLoadAndNoUnlistedAliasStaysRegistered) {
    startEmpty();
    const std::string file = writeWorkspace("fails.zelk", {{"one", sqliteCopy("one"), "", "", ""},
                                                           {"two", sqliteCopy("two"), "", "", ""},
                                                           {"three", sqliteCopy("three"), "", "", ""}});
    // Set after the file is written and before the load, which is when the windows are made.
    windows->failFor = "two";
    ui->expectMessage("The window of two cannot be loaded.\r\nthree is not loaded.");
    loadWorkspace(file);
    // two stays in both lists although its window failed, since it was already listed by then;
    // three, which the load did not reach, is in neither.
    EXPECT_EQ(listed(), (Names{"one", "two"}));
    EXPECT_EQ(registered(), (Names{"one", "two"}));
    // Only the window of one is left: the window made for two must not stay open after its
    // failure.
    EXPECT_EQ(windowCaptions().size(), 1u);
}

TEST_F(WorkspaceTest, RemovingTheOnlyAliasByAnotherCaseDisablesTheAliasMenus) {
    startEmpty();
    addFileAlias("db1", sqliteCopy("db1"));
    ASSERT_EQ(windowCaptions().size(), 1u);
    // Fills the cache for this alias, so that the check after the removal has something to see
    // dropped.
    context->tableCache().GetCachedTables("db1");
    ASSERT_TRUE(context->tableCache().IsCached("db1"));
    for (const char* menu : {"mnuQueryMenu", "mnuDataMenu", "mnuSaveSpace", "mnuSubAlias"})
        EXPECT_TRUE(menuEnabled(menu));

    // Added as db1 and removed as DB1; the box, the engine, the window and the cached tables must
    // all follow despite the case.
    removeAlias("DB1");
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(registered().empty());
    EXPECT_TRUE(windowCaptions().empty());
    EXPECT_FALSE(context->tableCache().IsCached("db1"));
    for (const char* menu : {"mnuQueryMenu", "mnuDataMenu", "mnuSaveSpace", "mnuSubAlias"})
        EXPECT_FALSE(menuEnabled(menu));

    // a name that no alias has: the engine's text, nothing changes
    addFileAlias("db2", sqliteCopy("db2"));
    ui->expectMessageContaining("db9");
    removeAlias("db9");
    // A removal that fails leaves the other alias alone.
    EXPECT_EQ(listed(), Names{"db2"});
}

TEST_F(WorkspaceTest, NewWorkspaceClearsEveryAliasAndWindow) {
    startEmpty();
    addFileAlias("a1", sqliteCopy("a1"));
    addFileAlias("a2", sqliteCopy("a2"));
    // Two windows, so that the command is seen to clear more than the current alias.
    ASSERT_EQ(windowCaptions().size(), 2u);
    main->workspace().doNewWorkspace();
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(registered().empty());
    EXPECT_TRUE(windowCaptions().empty());
    EXPECT_FALSE(menuEnabled("mnuSubAlias"));
}

TEST_F(WorkspaceTest, ASavedWorkspaceLoadsTheSameAliasesAndEncryptionIsTickedAtEachShowing) {
    startEmpty();
    // No dialog is awaited here: with nothing to save, the command is to stop at this message.
    ui->expectMessage("Workspace is empty");
    main->workspace().doSaveWorkspace();

    addFileAlias("s1", sqliteCopy("s1"));
    // The object pane lists the tables of the dBase folder shown, without a message.
    addAlias([&](DlgAddAlias& dialog) {
        dialog.SSTab1().setCurrentIndex(2);
        typeInto(*dialog.findChild<QLineEdit*>("txtAliaName3"), "s2");
        typeInto(*dialog.findChild<QLineEdit*>("txtDirName"),
                 QString::fromStdString(folderWith(home + "/dbf", "a.dbf")));
        findWidget<QRadioButton>(dialog, "OptionDbase").click();
    });
    const std::string plain = home + "/plain.zelk";
    const std::string scrambled = home + "/scrambled.zelk";
    for (const auto& [file, encrypt] : {std::pair{plain, false}, std::pair{scrambled, true}}) {
        WhenShown save("DlgSaveWS", [&](QWidget& shown) {
            auto& dialog = static_cast<DlgSaveWS&>(shown);
            // The first pass unticks the box and types a file name, so the second pass shows that
            // neither is carried over to the next showing.
            EXPECT_TRUE(dialog.Check1().isChecked());
            EXPECT_TRUE(dialog.txtFileName().text().isEmpty());
            dialog.Check1().setChecked(encrypt);
            typeInto(dialog.txtFileName(), QString::fromStdString(file));
            clickButton(shown, "cmdOK");
        });
        main->workspace().doSaveWorkspace();
        ASSERT_TRUE(save.fired());
    }
    // The plain file can be searched for its alias entry; in the encrypted one not even the
    // keyword is readable.
    EXPECT_NE(fileContents(plain).find("DBALIAS(s1)"), std::string::npos);
    EXPECT_EQ(fileContents(scrambled).find("DBALIAS"), std::string::npos);

    main->workspace().doNewWorkspace();
    WhenShown load("DlgLoadWS", [&](QWidget& shown) {
        typeInto(static_cast<DlgLoadWS&>(shown).txtFileName(), QString::fromStdString(scrambled));
        clickButton(shown, "cmdOK");
    });
    // Left empty, the name makes the command ask through the dialog, and the chosen path comes
    // back in it.
    std::string asked;
    main->workspace().doLoadWorkspace(asked);
    EXPECT_EQ(asked, scrambled);
    EXPECT_EQ(listed(), (Names{"s1", "s2"}));
    EXPECT_EQ(context->requireEngine().GetDbAlias("s2")->database(), home + "/dbf");
    // s1 appears twice, once for being added and once for the load; s2 is a folder and gets no
    // window either time.
    EXPECT_EQ(windows->initialised, (Names{"s1", "s1"}));
}

TEST_F(WorkspaceTest, TheManagementItemsAndButtonsRunTheCommands) {
    startEmpty();
    const auto trigger = [this](const char* name) { main->findChild<QAction*>(QLatin1String(name))->trigger(); };
    // Saving stands outside the loop because an empty workspace brings a message instead of a
    // dialog.
    ui->expectMessage("Workspace is empty");
    trigger("save_ws");
    // Adding and loading are each reached through two actions, and both must lead to the same
    // dialog.
    for (const auto& [action, dialogName] :
         {std::pair{"addDA", "DlgAddAlias"}, std::pair{"mnuAddAlias", "DlgAddAlias"}, std::pair{"load_ws", "DlgLoadWS"},
          std::pair{"mnuLoadSpace", "DlgLoadWS"}, std::pair{"delDA", "DlgDelAlias"}}) {
        SCOPED_TRACE(action);
        // Rejected without input, so no action may leave an alias behind, which the empty list at
        // the end confirms.
        WhenShown dialog(dialogName, [](QWidget& shown) { static_cast<QDialog&>(shown).reject(); });
        trigger(action);
        EXPECT_TRUE(dialog.fired());
    }
    EXPECT_TRUE(listed().empty());
}

TEST_F(WorkspaceTest, TheWindowOfAnAddedAliasIsInTheWindowsMenusAndAddAliasIsTraced) {
    // a context of its own, made after the trace is switched on for a home folder of the test's
    closeFrame();
    context.reset();
    ScopedEnvironment traceOn("ZelkDebugTrace", "Y");
    ScopedEnvironment traceHome("HOME", root);
    openFrame(TestWindowEntries(windows));
    startEmpty();
    addFileAlias("traced", sqliteCopy("traced"));
    // Kept from before the removal, because the caption is needed to look up the menu entry after
    // the window has gone.
    const std::vector<std::string> captions = windowCaptions();
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_TRUE(context->winMenu().EntryOf(captions.front()).has_value());
    removeAlias("traced");
    EXPECT_FALSE(context->winMenu().EntryOf(captions.front()).has_value());
    // Closed before the file is read, so that the comparison sees everything written to it.
    context->trace().CloseTraceFile();
    // The whole file is compared, so the lines fix the order of adding an alias (register, open
    // the connection, make the window, initialise it), and neither the start nor the removal may
    // add a line.
    const std::string expected =
        "In MainForm.doAddAlias, call man.AddDbAlias for traced\r\n"
        "In MainForm.doAddAlias, man.AddDbAlias Ok\r\n"
        "In MainForm.doAddAlias, call OpenConnectionOk\r\n"
        "In MainForm.doAddAlias, OpenConnectionOk ok\r\n"
        "In MainForm.doAddAlias, create New FormSubMain\r\n"
        "In MainForm.doAddAlias, New FormSubMain Ok\r\n"
        "In MainForm.doAddAlias, Call frm.Initialize\r\n"
        "In MainForm.doAddAlias, frm.Initialize ok\r\n";
    EXPECT_EQ(fileContents(root + "/ZelkDebug.txt"), expected);
}
