/*
 * Starts the main window as the program does and checks what the start leaves in the program
 * folder, the temporary folder, the context and the layout, and what closing the frame releases.
 * Files that a start should react to are written first, then start, startCancelled or restart runs
 * it and deals with the log-on dialog, and the checks follow. Messages are announced to ui before
 * the step that should show them. The failure tests call Load directly, as they expect it to give
 * up. The context outlives the frame, so it can still be questioned after a shutdown.
 */
#include "main_window_fixture.h"

#include "main/task_schedule.h"

#include "common/dialogs/dlg_save_ws.h"
#include "common/framework/form_conventions.h"
#include "common/results/data_grid.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "controls/stretchable.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "test_services.h"
#include "vumo/vumo.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

using namespace tarnwick;
using namespace tarnwick::testing;
namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a start reads it. An existing file is overwritten.
    std::ofstream(path, std::ios::binary) << content;
}

// A persisted rowset of one catalogue row, as the schema catalogue holds them.
std::string catalogueRowset(const std::string& folder) {
    ado::Recordset rows;
    // A recordset without a data source needs its fields defined before it is opened.
    rows.fields().append("DBMS", ado::adVarWChar, 50);
    rows.fields().append("OBJECT_NAME", ado::adVarWChar, 50);
    rows.open();
    rows.addNew();
    rows.fields()["DBMS"].setValue(automation::Variant("ACCESS"));
    rows.fields()["OBJECT_NAME"].setValue(automation::Variant("Queries"));
    rows.update();
    const std::string path = folder + "/catalogue.xml";
    // Saving to a file and reading that back yields the exact text the library persists, which
    // tests can then compare byte for byte.
    rows.save(path);
    return fileContents(path);
}

// The folder in which the native library writes its temporary files.
std::string nativeTempDir() {
    char folder[100] = {};
    GetSetting("TempDir", folder);
    return folder;
}

}  // namespace

TEST_F(MainWindowTest, FirstStartMakesTheProgramFolderAndShowsTheStartTexts) {
    // The checks run while the log-on dialog is open; pressing Cancel at the end lets the start go
    // on.
    ASSERT_TRUE(start([&](ZelkLogonDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Welcome to Tarnwick");
        EXPECT_EQ(dialog.UserTxt().text(), "");
        EXPECT_EQ(dialog.PasswordTxt().text(), "");
        EXPECT_EQ(dialog.PasswordTxt().echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.WksTxt().text().toStdString(), home + "/TestZelk.zelk");
        EXPECT_EQ(dialog.ZelkTxt().text(), "Default");
        EXPECT_TRUE(dialog.ZelkTxt().isHidden());
        EXPECT_TRUE(findWidget<QWidget>(dialog, "LoadMsgCmd").isHidden());
        clickButton(dialog, "CancelButton");
    }));
    EXPECT_TRUE(fs::is_regular_file(home + "/Zelk.mdb"));
    // The start makes the program folder the current directory, so relative paths resolve there
    // from then on.
    EXPECT_EQ(fs::current_path().string(), home);
    EXPECT_EQ(context->programDir(), home);
    EXPECT_EQ(context->programTempDir(), tempFolder());
    // The engine's own folder lies below it, or in /tmp where the test's folder is too long
    // for the native library's result file paths.
    const bool below = nativeTempDir().rfind(tempFolder() + "/", 0) == 0;
    // rfind with position 0 tests for a prefix. The slash added to the folder keeps a sibling out:
    // "/x/tmp2/" does not begin with "/x/tmp/".
    EXPECT_TRUE(below || nativeTempDir().rfind("/tmp/tarnwick-engine-", 0) == 0) << nativeTempDir();
    // The mask keeps the permission bits alone, which must be 0700: full access for the owner and
    // none for anyone else.
    EXPECT_EQ(fs::status(tempFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(context->instanceCount().holdsInstanceUnit());
    EXPECT_EQ(context->copyFormat(), "FixedText");
    EXPECT_EQ(context->jobTypeNames()[1], "TRANSFER_DATA");
    // the set-up puts the shipped schema catalogue into the program folder, and it is read
    EXPECT_TRUE(fs::is_regular_file(home + "/GetS.bin"));
    ASSERT_NE(main->AllSchemaRst, nullptr);
    EXPECT_GT(main->AllSchemaRst->recordCount(), 0);
}

TEST_F(MainWindowTest, ACancelledLogOnLeavesTheUserUnregisteredWithTheApplicationDatabaseOpen) {
    ASSERT_TRUE(startCancelled());
    EXPECT_EQ(main->GetUserID(), "");
    EXPECT_EQ(main->UserName, "");
    // Cancelling the log-on does not end the program; it goes on with an empty user id and an open
    // database.
    EXPECT_TRUE(main->GoOn);
    ASSERT_NE(context->appDbConnection(), nullptr);
    EXPECT_EQ(context->appDbConnection()->state(), ado::adStateOpen);
    EXPECT_FALSE(main->AutoRun);
    EXPECT_FALSE(main->taskSchedule().JobTimer().isActive());
    EXPECT_EQ(main->StatusPanel("AutoRun").text(), "AutoRun Off");
    // Objects released with deleteLater stay alive until their deferred delete event is handled,
    // so those events are sent now, before the search for the dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->findChild<ZelkLogonDlg*>(), nullptr);  // unloaded by the start-up
}

TEST_F(MainWindowTest, TheWindowIsLaidOutAndMaximisedInTheFrame) {
    ASSERT_TRUE(startCancelled());
    // The main form sits inside an MDI subwindow, and it is that wrapper which carries the
    // maximised state and the window flags.
    auto* window = qobject_cast<QMdiSubWindow*>(main->parentWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(main->windowTitle(), "MainWindow");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(context->winMenu().EntryOf("MainWindow"), std::optional<std::size_t>(0));

    // toolbar on top, status bar at the bottom, the working area between them
    const QRect area = main->StretchMain().geometry();
    EXPECT_EQ(area.top(), main->Toolbar1().height());
    EXPECT_EQ(area.width(), main->width());
    // QRect::bottom is the last row inside the rectangle, hence the added 1: an area with top 40
    // and height 500 has its bottom at 539, and the status bar starts at 540.
    EXPECT_EQ(area.bottom() + 1, main->StatusBar1().geometry().top());
    EXPECT_EQ(main->StatusBar1().geometry().bottom() + 1, main->height());
    // the object pane's layout lines have placed its controls and were recorded for resizing
    EXPECT_EQ(findWidget<QTabWidget>(*main, "DBO_SSTab1").currentIndex(), 0);
    ASSERT_TRUE(main->DBO_Stretch().Recorded());
    EXPECT_EQ(main->DBO_Stretch().layout().BaseWidth, 3135);
    EXPECT_EQ(main->DBO_Stretch().layout().BaseHeight, 4935);
    // The label has to end at or above the line where the combo box begins, so the two do not
    // overlap.
    EXPECT_LE(findWidget(*main, "DBO_Label1").geometry().bottom(),
              findWidget(*main, "DBO_AliasCombo").geometry().top());
    EXPECT_EQ(findWidget(*main, "DBO_SSTab1").width(), main->DBO_Stretch().width());
    // the text result shows, the grid and the list view wait hidden in the same place
    EXPECT_TRUE(main->txtQResult().isVisible());
    EXPECT_TRUE(main->DataGridQuery().isHidden());
    EXPECT_TRUE(main->ListVQuery().isHidden());
    EXPECT_EQ(main->DataGridQuery().geometry().topLeft(), main->txtQResult().geometry().topLeft());
    // the program folder's panel waits hidden
    EXPECT_TRUE(main->StatusPanel("AppPath").isHidden());
    EXPECT_EQ(main->StatusPanel("ResCount").text(), "Result Count:");
    // a close of the window alone is refused
    main->close();
    EXPECT_TRUE(main->isVisible());
}

TEST_F(MainWindowTest, TheCatalogueReplacementIsTakenOnceAndEmptied) {
    const std::string rowset = catalogueRowset(root);
    const std::string replacement = home + "/DataExample/TxtF/dummy.txt";
    writeFile(replacement, rowset);
    ASSERT_TRUE(startCancelled());
    EXPECT_EQ(fileContents(home + "/GetS.bin"), rowset);
    // The replacement is emptied but not deleted; file_size would throw if it were gone.
    EXPECT_EQ(fs::file_size(replacement), 0u);
    ASSERT_NE(main->AllSchemaRst, nullptr);
    // A single row, the one written by catalogueRowset, shows that the catalogue in memory came
    // from the replacement and not from the shipped file.
    EXPECT_EQ(main->AllSchemaRst->recordCount(), 1);
    EXPECT_EQ(main->AllSchemaRst->fields()["OBJECT_NAME"].value().toString(), "Queries");

    // a second start keeps the catalogue: the replacement is empty now
    writeFile(home + "/GetS.bin", rowset + "<!-- kept -->");
    ASSERT_TRUE(restart([](ZelkLogonDlg& dialog) { clickButton(dialog, "CancelButton"); }));
    // The trailing XML comment marks the file, so even a rewrite with the same rowset would be
    // noticed.
    EXPECT_EQ(fileContents(home + "/GetS.bin"), rowset + "<!-- kept -->");
}

TEST_F(MainWindowTest, ACatalogueThatIsNoRowsetIsReportedOnceAndTheStartGoesOn) {
    writeFile(home + "/GetS.bin", "no rowset here");
    ui->expectMessageContaining("GetS.bin");
    ASSERT_TRUE(startCancelled());
    // The start goes on with a null recordset, so code that uses AllSchemaRst has to allow for
    // null.
    EXPECT_EQ(main->AllSchemaRst, nullptr);
    EXPECT_NE(context->appDbConnection(), nullptr);
    EXPECT_EQ(main->StatusPanel("AutoRun").text(), "AutoRun Off");
}

TEST_F(MainWindowTest, TheFirstInstanceDeletesStaleSchemaFiles) {
    // create_directories leaves the mode to the umask, often 0755, so the folder is then set to
    // 0700, the mode the start itself gives it.
    fs::create_directories(tempFolder());
    ::chmod(tempFolder().c_str(), 0700);
    writeFile(tempFolder() + "/VUMO_01_01_01.XML", "<stale/>");
    // It shares the prefix but not the XML ending, and guards against a clean-up that matches too
    // much.
    writeFile(tempFolder() + "/VUMO_notes.txt", "kept");
    ASSERT_TRUE(startCancelled());
    EXPECT_FALSE(fs::exists(tempFolder() + "/VUMO_01_01_01.XML"));
    EXPECT_TRUE(fs::exists(tempFolder() + "/VUMO_notes.txt"));
}

TEST_F(MainWindowTest, TheShutDownUnloadsRegisteredWindowsAndTheLastInstanceEmptiesTheTempFolder) {
    ASSERT_TRUE(startCancelled());
    // A QPointer turns null when its object is destroyed, which is how the test can see after the
    // shutdown that the dialog was deleted.
    QPointer<DlgSaveWS> dialog = &context->defaultInstance<DlgSaveWS>();
    dialog->show();
    ASSERT_TRUE(context->openForms().Exists("DlgSaveWS"));
    // Written after the start, so that only the shutdown can be what removes it.
    writeFile(tempFolder() + "/MainWinBLOB1_1", "blob");

    closeFrame();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(context->openForms().Count(), 0u);
    EXPECT_FALSE(fs::exists(tempFolder() + "/MainWinBLOB1_1"));
    EXPECT_EQ(context->engine(), nullptr);
    EXPECT_EQ(context->appDbConnection(), nullptr);
    EXPECT_FALSE(context->instanceCount().holdsInstanceUnit());
    EXPECT_EQ(nativeTempDir(), tempFolder() + "/");  // the program's, once the engine has let go
}

TEST_F(MainWindowTest, TheFrameWaitsForARunningEngineCallBeforeItCloses) {
    ASSERT_TRUE(startCancelled());
    std::promise<void> release;
    bool openWhileRunning = false;
    // A timer of 0 fires once events are processed, which happens inside the engine call below.
    // The close request therefore arrives while the call is still running.
    QTimer::singleShot(0, frame, [&] {
        frame->close();
        // The pointers are tested first because a close that did not wait could already have
        // destroyed the frame and the main form.
        openWhileRunning = frame && main && main->context().engine() != nullptr;
        release.set_value();
    });
    // The work blocks until the timer's handler sets the promise, so it must run off the GUI
    // thread while run keeps handling events. If either changed, this test would hang.
    context->engineCall().run(main, "Waiting", [&] { release.get_future().wait(); });
    EXPECT_TRUE(openWhileRunning);
    ASSERT_FALSE(frame.isNull());
    // The close that was put off needs the event loop, so the condition is retried while events
    // are processed, up to a time limit.
    QTRY_VERIFY(frame.isNull());  // closed once the call has ended
    EXPECT_EQ(context->engine(), nullptr);
}

// Failures before the engine exists show their text once and end the program.
class StartUpFailureTest : public MainWindowTest {
protected:
    // Expects one message containing the fragment, a Load that returns false, and a frame that
    // deletes itself. The folder must be put in its bad state before this is called.
    void expectFailedStart(const std::string& fragment) {
        ui->expectMessageContaining(fragment);
        EXPECT_FALSE(main->Load());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(frame.isNull());
        EXPECT_EQ(context->engine(), nullptr);
        // A failed start must also give back its instance unit, or the count would still include a
        // program that has ended.
        EXPECT_FALSE(context->instanceCount().holdsInstanceUnit());
    }
};

TEST_F(StartUpFailureTest, AProgramFolderThatCannotBeWritten) {
    fs::create_directories(home);
    // Read and execute let the owner list and enter the folder but not create files in it.
    fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
    expectFailedStart("it is read-only");
    EXPECT_FALSE(fs::exists(home + "/Zelk.mdb"));
}

TEST_F(StartUpFailureTest, AProgramFolderThatIsAFile) {
    // writeFile creates only the parents, so the program folder's own path becomes a plain file.
    writeFile(home, "a file");
    expectFailedStart("it is not a folder");
}

TEST_F(StartUpFailureTest, AProgramFolderOfAnotherUser) {
    // Giving a folder away takes root. Any other user is pointed at "/" instead, which already
    // belongs to someone else, and home then plays no part.
    if (::geteuid() == 0) {
        fs::create_directories(home);
        ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
    } else {
        homeSetting.emplace("TARNWICK_HOME", "/");
    }
    expectFailedStart("belongs to another user");
}

TEST_F(StartUpFailureTest, ATemporaryFolderOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give the folder to another user";
    fs::create_directories(tempFolder());
    ASSERT_EQ(::chown(tempFolder().c_str(), 65534, 65534), 0);
    expectFailedStart("Tarnwick");
}
