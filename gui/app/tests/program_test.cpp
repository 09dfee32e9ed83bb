/*
 * Runs the whole program through RunTarnwick, from the log-on dialog to the closing of the frame,
 * and checks its exit code and the files it leaves. Home and runtime folders point into a
 * temporary folder through environment variables, so these have to be set before the program
 * starts. RunTarnwick returns only when the program ends, so dialogs are answered by handlers and
 * the frame is closed by a timer, both prepared beforehand. The quitting case runs a separate
 * executable, and the last tests examine the entries of LaterParts() directly.
 */
#include "app/program.h"

#include "main/mdi_form1.h"
#include "main/zelk_logon_dlg.h"

#include "common/framework/program_context.h"

#include "common/testing/recording_program.h"
#include "common/testing/when_shown.h"
#include "core/testing/scripted_user_interface.h"

#include "test_services.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace tarnwick;
using namespace tarnwick::testing;
namespace fs = std::filesystem;

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        startFolder = fs::current_path().string();
        root = makeTempFolder("program");
        ::mkdir((root + "/runtime").c_str(), 0700);
        // The variable is held in an optional so that it can be set here, once root is known, and
        // restored in TearDown before the folder it names is removed.
        runtime.emplace("XDG_RUNTIME_DIR", root + "/runtime");
    }
    void TearDown() override {
        // Leaves root before it is deleted, in case a test's program made a folder inside it the
        // current one.
        fs::current_path(startFolder);
        runtime.reset();
        ui->verify();
        fs::remove_all(root);
    }

    std::string startFolder;
    std::string root;
    std::optional<ScopedEnvironment> runtime;
    std::shared_ptr<ScriptedUserInterface> ui = std::make_shared<ScriptedUserInterface>();
};

// The main window's auto-run panel, once the start-up has written it.
QString autoRunPanel() {
    // Without a frame or a panel the result is an empty string, which differs from "AutoRun Off",
    // so a polling caller simply tries again at its next tick.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "MDIForm1")
            if (auto* panel = window->findChild<QLabel*>("AutoRun")) return panel->text();
    return {};
}

}  // namespace

TEST_F(ProgramTest, TheProgramStartsForANewUserAndEndsWhenTheFrameCloses) {
    ScopedEnvironment home("TARNWICK_HOME", root + "/home");
    WhenShown logOn("ZelkLogonDlg", [](QWidget& dialog) { clickButton(dialog, "CancelButton"); });
    // Nothing after RunTarnwick can run until the frame is closed, so this timer looks every 10 ms
    // from within the program's event loop and closes the frame once the start-up has finished.
    QTimer closeOnceRunning;
    closeOnceRunning.setInterval(10);
    QObject::connect(&closeOnceRunning, &QTimer::timeout, [] {
        if (autoRunPanel() != "AutoRun Off") return;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "MDIForm1") window->close();
    });
    closeOnceRunning.start();

    EXPECT_EQ(RunTarnwick(ui), 0);
    EXPECT_TRUE(logOn.fired());
    EXPECT_TRUE(fs::is_regular_file(root + "/home/Zelk.mdb"));
    // the last instance emptied the temporary folder: only the instance count's own files stay
    for (const fs::directory_entry& entry : fs::directory_iterator(root + "/runtime/Tarnwick"))
        EXPECT_TRUE(entry.path().filename().string().starts_with(".instance-")) << entry.path();
}

TEST_F(ProgramTest, TheFirstStartLandsOnTheExampleWorkspace) {
    ScopedEnvironment home("TARNWICK_HOME", root + "/home");
    // OK instead of Cancel is the difference from the test before: accepting the log-on is
    // followed here by checks for the example workspace and its one alias, "lab".
    WhenShown logOn("ZelkLogonDlg", [](QWidget& dialog) { clickButton(dialog, "OKButton"); });
    QStringList aliases;
    QStringList windowTitles;
    QTimer closeOnceRunning;
    closeOnceRunning.setInterval(10);
    QObject::connect(&closeOnceRunning, &QTimer::timeout, [&] {
        if (autoRunPanel() != "AutoRun Off") return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != "MDIForm1") continue;
            // Aliases and titles are copied into the test's own lists before the frame is closed,
            // because they are compared only after the program has ended.
            const auto* combo = window->findChild<QComboBox*>("DBO_AliasCombo");
            for (int i = 0; combo && i < combo->count(); ++i) aliases << combo->itemText(i);
            for (const QMdiSubWindow* child : window->findChild<QMdiArea*>()->subWindowList())
                windowTitles << child->widget()->windowTitle();
            window->close();
        }
    });
    closeOnceRunning.start();

    EXPECT_EQ(RunTarnwick(ui), 0);
    EXPECT_TRUE(fs::is_regular_file(root + "/home/TestZelk.zelk"));
    EXPECT_EQ(aliases, QStringList{"lab"});
    // the database window, where the program has them
    if (LaterParts().has("newDatabaseWindow")) {
        const QString caption =
            QString::fromStdString("lab: Database=" + root + "/home/DataExample/mdb/Lab.mdb DBMS= ACCESS");
        EXPECT_TRUE(windowTitles.contains(caption)) << windowTitles.join(" | ").toStdString();
    }
}

// The user quits while a log is open in the editor, in a program of its own process: the editor
// runs on, with whatever its user has not saved yet, after the program and its application
// object are gone; and the program calls nothing that was to follow the editor's end on the
// context it has let go (the sanitizers end the program's process on such a call).
TEST_F(ProgramTest, QuittingLeavesTheLogsEditorOpen) {
    ScopedEnvironment home("TARNWICK_HOME", root + "/home");
    const std::string log = root + "/compare.log";
    std::ofstream(log) << "compared\r\n";
    const RecordingProgram editor("editor", RecordingProgram::Ending::WhenKilled);
    ScopedEnvironment visual("VISUAL", editor.path());

    // The single quotes keep each path one argument for the shell. The record file doubles as the
    // signal that the editor has started, upon which the program closes its frame.
    const std::string output =
        commandOutput(std::string("'") + QUITTING_PROGRAM + "' '" + log + "' '" + editor.recordPath() + "'");

    // The comparison is exact because a failed step prints its own line on the same output before
    // "ended".
    EXPECT_EQ(output, "ended\n");
    EXPECT_EQ(editor.waitForArguments(), QStringList{QString::fromStdString(log)});
    EXPECT_TRUE(editor.running()) << "the editor runs on after the program ended";
}

TEST_F(ProgramTest, AProgramFolderThatIsAFileEndsTheProgramWithItsMessage) {
    // A plain file stands where the home folder should be, so the program can neither use nor
    // create that folder and has to end with a message and a nonzero code.
    std::ofstream(root + "/home") << "a file";
    ScopedEnvironment home("TARNWICK_HOME", root + "/home");
    ui->expectMessageContaining("it is not a folder");
    EXPECT_NE(RunTarnwick(ui), 0);
}

TEST(LaterPartsTest, TheDatabaseWindowsAreChildWindowsOfTheFrame) {
    ProgramContext context(std::make_shared<ScriptedUserInterface>());
    // The frame is deleted by hand at the end of the test, before the context it was built on goes
    // out of scope; the QPointer turns null if the frame is destroyed earlier, and deleting null
    // does nothing.
    QPointer<MDIForm1> frame = new MDIForm1(context);
    const ProgramEntries entries = LaterParts();
    ASSERT_TRUE(entries.has("newDatabaseWindow"));
    DatabaseWindow* window = entries.newDatabaseWindow(context, *frame);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->form().objectName(), "FormSubMain");
    // Exactly one child window is required before front() is called on the list, which must not be
    // empty.
    ASSERT_EQ(frame->mdiArea().subWindowList().size(), 1);
    EXPECT_EQ(frame->mdiArea().subWindowList().front()->widget(), &window->form());
    delete frame.data();
}

TEST(LaterPartsTest, TheProgramRunsStoredProceduresOracleProceduresAndQueryDefinitions) {
    const ProgramEntries entries = LaterParts();
    EXPECT_TRUE(entries.has("ExecProc"));
    EXPECT_TRUE(entries.has("ExecOraProc"));
    EXPECT_TRUE(entries.has("ExecJetQuery"));
}
