/*
 * Drives the log-on dialog and the add-user dialog through their own boxes and buttons, then
 * checks what reached the saved log-on file, the application database and the main window. A start
 * call hands the open dialog to a callback, which presses the button that ends it. To play a
 * further program run, a test calls closeFrame, context.reset and openFrame in that order and then
 * starts again. Files in the home folder and rows in the application database outlive that
 * sequence, and this is how the state of one run meets the next.
 */
#include "main_window_fixture.h"

#include "main/dlg_add_user.h"
#include "main/task_schedule.h"

#include "common/store/app_db_statements.h"
#include "common/system/instance_count.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "automation/vb_date.h"
#include "test_services.h"
#include "zelk/scramble_keys.h"
#include "zelk/text_scrambler.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>

using namespace tarnwick;
using namespace tarnwick::testing;
namespace fs = std::filesystem;

namespace {

void pressOk(QWidget& dialog) { clickButton(dialog, "OKButton"); }

// Masks off the file type that st_mode also carries, so a regular file with st_mode 0100600
// compares equal to 0600. The struct starts zeroed, so a stat that fails without filling it gives
// 0 and the comparison with 0600 fails.
mode_t modeOf(const std::string& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 0777;
}

// The count is of copies, not bytes: repeated("é", 51) has 51 characters but 102 bytes in UTF-8,
// which lets the name checks tell the two ways of counting apart. A count of 0 gives an empty
// string.
std::string repeated(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

}  // namespace

TEST_F(MainWindowTest, SavedLogOnEntriesComeBackTrimmedAndWithoutThePassword) {
    ASSERT_TRUE(start([&](ZelkLogonDlg& dialog) {
        typeInto(dialog.UserTxt(), "  admin  ");
        typeInto(dialog.PasswordTxt(), "Secret 1");
        typeInto(dialog.WksTxt(), " " + QString::fromStdString(home) + "/Nightly.zelk ");
        // Save writes the file without ending the dialog, so Cancel has to follow or the start
        // would not return.
        clickButton(dialog, "cmdSave");
        EXPECT_TRUE(dialog.isVisible());  // the dialog stays open
        clickButton(dialog, "CancelButton");
    }));
    const std::string saved = home + "/ZelkLg.bin";
    EXPECT_EQ(modeOf(saved), 0600);
    const zelk::ScrambleKeys keys = zelk::UserStoreScrambleKeys();
    // The file is read with the same key pair as the user store, so a change of those keys also
    // changes what an existing log-on file yields.
    const std::string text = zelk::UnscrambleText(fileContents(saved), keys.digitKey, keys.textKey);
    // Four fields joined by CRLF, with none after the last: user, password, Zelk box, workspace.
    // The password field is empty although "Secret 1" was typed, hence the two CRLFs in a row
    // after "admin".
    EXPECT_EQ(text, "admin\r\n\r\nDefault\r\n" + home + "/Nightly.zelk");

    ASSERT_TRUE(restart([&](ZelkLogonDlg& dialog) {
        EXPECT_EQ(dialog.UserTxt().text(), "admin");
        EXPECT_EQ(dialog.PasswordTxt().text(), "");
        EXPECT_EQ(dialog.ZelkTxt().text(), "Default");
        EXPECT_EQ(dialog.WksTxt().text().toStdString(), home + "/Nightly.zelk");
        clickButton(dialog, "CancelButton");
    }));
}

TEST_F(MainWindowTest, AnUnreadableLogOnFileLeavesTheStartTextsSilently) {
    // A folder with the file's name cannot be read as a file, whatever permissions the test runs
    // with.
    fs::create_directories(home + "/ZelkLg.bin");
    ASSERT_TRUE(start([&](ZelkLogonDlg& dialog) {
        EXPECT_EQ(dialog.UserTxt().text(), "");
        EXPECT_EQ(dialog.WksTxt().text().toStdString(), home + "/TestZelk.zelk");
        EXPECT_EQ(dialog.ZelkTxt().text(), "Default");
        clickButton(dialog, "CancelButton");
    }));
}

TEST_F(MainWindowTest, TheWorkspaceButtonTakesAChosenFileAndACancelKeepsTheBox) {
    ASSERT_TRUE(start([&](ZelkLogonDlg& dialog) {
        // The answer must be queued before the click, because the button asks for the file while
        // the click is being handled.
        files->expectOpen(QString::fromStdString(home + "/Chosen.zelk"));
        clickButton(dialog, "wrkSelect");
        EXPECT_EQ(files->requests().back().filters, QStringList({"(*.zelk)"}));
        EXPECT_EQ(dialog.WksTxt().text().toStdString(), home + "/Chosen.zelk");
        // std::nullopt plays a cancelled file dialog; the box must then keep Chosen.zelk from the
        // first choice.
        files->expectOpen(std::nullopt);
        clickButton(dialog, "wrkSelect");
        EXPECT_EQ(dialog.WksTxt().text().toStdString(), home + "/Chosen.zelk");
        // Esc does not end the dialog: only its buttons do
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        // Still false here because neither OK nor Cancel has been pressed.
        EXPECT_FALSE(main->GoOn);
        clickButton(dialog, "CancelButton");
        EXPECT_TRUE(findWidget<QWidget>(dialog, "LoadMsgCmd").isVisible());  // the waiting message
        EXPECT_TRUE(findWidget<QWidget>(dialog, "LoadMsgTxt").isVisible());
    }));
}

TEST_F(MainWindowTest, AWrongPasswordLeavesTheUserUnregisteredAndTheRightOneRegisters) {
    ASSERT_TRUE(startCancelled());
    const std::int32_t userId = registerUser("alice", "Wonder 1");
    ASSERT_GT(userId, 0);

    ASSERT_TRUE(restart([](ZelkLogonDlg& dialog) {
        typeInto(dialog.UserTxt(), "alice");
        // Differs from the registered "Wonder 1" in the case of one letter, so this also pins that
        // passwords are compared case-sensitively.
        typeInto(dialog.PasswordTxt(), "wonder 1");
        dialog.WksTxt().clear();
        clickButton(dialog, "OKButton");
    }));
    // An empty user ID is what marks the user as unregistered; the typed name is kept all the
    // same, so UserName alone does not show a successful log-on.
    EXPECT_EQ(main->GetUserID(), "");
    EXPECT_EQ(main->UserName, "alice");
    EXPECT_FALSE(main->AutoRun);
    EXPECT_EQ(main->StatusPanel("AutoRun").text(), "AutoRun Off");

    // The window is closed before the context it works with is dropped, and the new window is
    // opened last. The row for alice stays in the database, so this run can find her.
    closeFrame();
    context.reset();
    openFrame();
    ASSERT_TRUE(startAs("  alice ", "Wonder 1"));
    EXPECT_EQ(main->GetUserID(), std::to_string(userId));
    EXPECT_EQ(main->UserName, "alice");
    EXPECT_EQ(main->UserCode, "Wonder 1");
    EXPECT_TRUE(main->AutoRun);
    EXPECT_TRUE(main->taskSchedule().JobTimer().isActive());
    EXPECT_EQ(main->taskSchedule().JobTimer().interval(), 60000);
    EXPECT_EQ(main->StatusPanel("AutoRun").text(), "AutoRun On");
    // Automation dates count in days, so adding 364 is a day short of a year: a run time set 365
    // days ahead passes with room for the time the test itself takes.
    EXPECT_GT(main->TaskRunTime, automation::Now() + 364);  // no waiting task: a year ahead
}

// A run that ended with its program leaves its task RUNNING: the user's next log-on finishes
// such tasks, unless another program of the same program folder (and so the same application
// database) runs, whatever its temporary folder: its run may be going on. A program that only
// shares the temporary folder holds another application database.
TEST_F(MainWindowTest, ALogOnWithoutAnotherInstanceFinishesTheUsersInterruptedTaskRuns) {
    ASSERT_TRUE(startCancelled());
    const std::int32_t userId = registerUser("alice", "Wonder 1");
    // Looks the database up through context on each call instead of holding on to it, because the
    // loop below replaces the context.
    const auto addTask = [&](std::int32_t user, const std::string& name, const std::string& status) {
        WriteAppDb(*AppDatabaseOf(*context, nullptr),
                   "INSERT INTO [zelk_default_dbalias].TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME) "
                   "VALUES (?, ?, 'task.log', ?, '2026-12-14 22:00:00')",
                   {automation::Variant(user), automation::Variant(name), automation::Variant(status)});
    };
    addTask(userId, "crashed", "RUNNING");
    addTask(userId, "waiting", "WAITING");
    // A RUNNING row under a different user ID: it must survive alice's log-on in each round.
    addTask(userId + 1, "others", "RUNNING");
    // Joins status and notes with one space. COALESCE turns NULL notes into an empty text, so an
    // untouched task reads "RUNNING " with a trailing space, as the expectations below spell it.
    const auto taskState = [&](const std::string& name) {
        const std::vector<automation::Variant> row =
            ReadAppDbRow(*AppDatabaseOf(*context, nullptr),
                         "SELECT STATUS, COALESCE(NOTES, '') FROM [zelk_default_dbalias].TASK WHERE JOB_NAME = ?",
                         {automation::Variant(name)});
        return row.at(0).toString() + " " + row.at(1).toString();
    };
    enum class Another { OnTheProgramFolder, OnTheTemporaryFolderOnly, None };
    for (const Another another : {Another::OnTheProgramFolder, Another::OnTheTemporaryFolderOnly, Another::None}) {
        SCOPED_TRACE(static_cast<int>(another));
        // Puts the row back to RUNNING without notes, so that no round depends on what the log-on
        // of the round before did to it.
        WriteAppDb(*AppDatabaseOf(*context, nullptr),
                   "UPDATE [zelk_default_dbalias].TASK SET STATUS = 'RUNNING', NOTES = NULL WHERE JOB_NAME = 'crashed'",
                   {});
        // Must be read before context.reset(), as the folder is asked of the context that is about
        // to go.
        const std::string programFolder = context->programDir();
        closeFrame();
        context.reset();
        openFrame();
        // Lives for one round only, and enters its folder before the log-on, since the log-on is
        // the moment when other instances are looked for.
        InstanceCount other;
        if (another == Another::OnTheProgramFolder) other.EnterInstance(ProgramFolderInstanceDir(programFolder));
        if (another == Another::OnTheTemporaryFolderOnly) other.EnterInstance(tempFolder());
        ASSERT_TRUE(startAs("alice", "Wonder 1"));
        EXPECT_EQ(taskState("crashed"),
                  another == Another::OnTheProgramFolder ? "RUNNING " : "DONE failed: Run interrupted");
        EXPECT_EQ(taskState("waiting"), "WAITING ");
        EXPECT_EQ(taskState("others"), "RUNNING ");
    }
}

// A program ends while the DONE mark of a task it ran still waits for the application database
// (another program held it): the mark is saved in the program folder, for the user alone, and
// the next start writes it for the user whose task ran, whoever logs on, and removes the file.
TEST_F(MainWindowTest, AMarkKeptWhenTheProgramEndsIsWrittenAtTheNextStart) {
    ASSERT_TRUE(startCancelled());
    const std::int32_t alice = registerUser("alice", "Wonder 1");
    ASSERT_GT(registerUser("bob", "Builder 1"), 0);
    // A NULL TIME_USED is shown as -1, so a task without a mark reads "RUNNING  -1": the status, a
    // space, empty notes, a space, then -1.
    const auto taskState = [&](const std::string& name) {
        const std::vector<automation::Variant> row =
            ReadAppDbRow(*AppDatabaseOf(*context, nullptr),
                         "SELECT STATUS, COALESCE(NOTES, ''), COALESCE(TIME_USED, -1) FROM [zelk_default_dbalias].TASK "
                         "WHERE JOB_NAME = ?",
                         {automation::Variant(name)});
        return row.at(0).toString() + " " + row.at(1).toString() + " " + row.at(2).toString();
    };
    // Matches by prefix only, so the test does not depend on the rest of the file name.
    const auto savedFiles = [&] {
        std::vector<std::string> saved;
        for (const fs::directory_entry& entry : fs::directory_iterator(home))
            if (entry.path().filename().string().starts_with("KeptTaskMarks")) saved.push_back(entry.path());
        return saved;
    };
    closeFrame();
    context.reset();
    openFrame();
    ASSERT_TRUE(startAs("alice", "Wonder 1"));
    // alice's run has claimed two tasks; the mark of the first waits for the file
    for (const char* name : {"nightly", "weekly"})
        WriteAppDb(*AppDatabaseOf(*context, nullptr),
                   "INSERT INTO [zelk_default_dbalias].TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME) "
                   "VALUES (?, ?, 'task.log', 'RUNNING', '2026-12-14 22:00:00')",
                   {automation::Variant(alice), automation::Variant(name)});
    // The mark names the task by user, job name and the ask time 2026-12-14 22:00:00 of the row
    // inserted above. The 5 is the time used that the next start must write. The mark is added in
    // memory only; closing the window is what saves it.
    main->taskSchedule().pendingTaskMarks().add(
        {std::to_string(alice), "nightly", "failed: gone",
         automation::DateSerial(2026, 12, 14) + automation::TimeSerial(22, 0, 0), 5, home + "/task.log"});
    closeFrame();
    const std::vector<std::string> saved = savedFiles();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(modeOf(saved.front()), 0600);

    // The saved file is inspected before this point because the next start removes it.
    context.reset();
    openFrame();
    ASSERT_TRUE(startAs("bob", "Builder 1"));
    EXPECT_EQ(taskState("nightly"), "DONE failed: gone 5");
    EXPECT_EQ(taskState("weekly"), "RUNNING  -1") << "bob's log-on leaves alice's interrupted runs to her";
    EXPECT_TRUE(savedFiles().empty());
}

// Runs each test on a window whose log-on was cancelled, so no user is registered at first and the
// first successful add decides who the user is. The helpers work on the dialog and the database of
// the current context.
class AddUserTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(startCancelled());
    }

    // Fetches the dialog anew on each call; a reference kept across context.reset() would belong
    // to the old context.
    DlgAddUser& dialog() { return context->defaultInstance<DlgAddUser>(); }

    // Fills the boxes and presses OK; true when the dialog then hid.
    bool add(const std::string& name, const std::string& password) {
        DlgAddUser& form = dialog();
        form.show();
        form.UserTxt().setText(QString::fromStdString(name));
        form.KeyTxt().setText(QString::fromStdString(password));
        pressOk(form);
        return form.isHidden();
    }

    // Returns the name as the row holds it, so comparing it with the argument shows that it was
    // stored unchanged.
    std::string storedName(const std::string& name) {
        const char* statement = "SELECT USER_NAME FROM [zelk_default_dbalias].USER WHERE USER_NAME = ?";
        return ReadAppDbValue(*AppDatabaseOf(*context, nullptr), statement, {automation::Variant(name)}).toString();
    }
};

TEST_F(AddUserTest, TheChecksOfNameAndPassword) {
    struct Case {
        std::string name, password, message;
    };
    // Names need 3 to 50 characters and keys 5 to 50. Names are measured after trimming: " bo "
    // has four characters but counts as two. "ääää" is refused as four characters although it
    // takes eight bytes in UTF-8.
    const std::vector<Case> refused = {
        {"", "secret", "Empty Name"},
        {"   ", "secret", "Empty Name"},
        {"bob", "  ", "Empty key"},
        {"bo", "secret", "Name too short"},
        {" bo ", "secret", "Name too short"},
        {repeated("n", 51), "secret", "Name too long"},
        {repeated("é", 51), "secret", "Name too long"},
        {"bob", "abcd", "key too short"},
        {"bob", "ääää", "key too short"},
        {"bob", repeated("k", 51), "key too long"},
    };
    for (const Case& c : refused) {
        // The message is expected before OK is pressed and verified within the same round, so a
        // missing one is tied to its own case.
        ui->expectMessage(c.message);
        EXPECT_FALSE(add(c.name, c.password)) << c.name << " / " << c.password;
        ui->verify();
    }
    // the shortest and longest accepted, counted in characters
    for (const auto& [name, password] : std::vector<std::pair<std::string, std::string>>{
             {"bob", "abcde"}, {"Jör", "äöüßé"}, {repeated("ö", 50), repeated("k", 50)}}) {
        EXPECT_TRUE(add(name, password)) << name;
        EXPECT_EQ(storedName(name), name);
    }
}

TEST_F(AddUserTest, ANameWithAQuoteIsStoredExactlyAndAUsedNameIsRefusedInAnyCase) {
    EXPECT_TRUE(add("O'Brien", "shamrock"));
    EXPECT_EQ(storedName("O'Brien"), "O'Brien");
    // The second name differs from the stored one in case only, and that is enough for a refusal.
    ui->expectMessage("Existing user name in database.");
    EXPECT_FALSE(add("o'brien", "another"));
    EXPECT_TRUE(dialog().isVisible());
}

TEST_F(AddUserTest, AnUnregisteredUserBecomesTheNewUserAndARegisteredOneStays) {
    ASSERT_EQ(main->GetUserID(), "");
    EXPECT_TRUE(add("carol", "carol-pw"));
    // Kept to show that adding dave later leaves both the ID and the name of the current user
    // alone.
    const std::string carol = main->GetUserID();
    EXPECT_NE(carol, "");
    EXPECT_EQ(main->UserName, "carol");

    EXPECT_TRUE(add("dave", "dave-pw"));
    EXPECT_EQ(main->GetUserID(), carol);
    EXPECT_EQ(main->UserName, "carol");
    // hidden, not unloaded: the texts stay for the next showing
    EXPECT_EQ(dialog().UserTxt().text(), "dave");
}

TEST_F(AddUserTest, TheDialogProposesTheLogOnNameOfAnUnregisteredUser) {
    // SetUp has already cancelled one log-on, so a new run is needed to log on under a name that
    // no row holds.
    closeFrame();
    context.reset();
    openFrame();
    ASSERT_TRUE(startAs("erin", "unknown"));
    EXPECT_EQ(dialog().UserTxt().text(), "erin");
}

TEST_F(AddUserTest, WithoutTheApplicationDatabaseTheDialogStaysSilently) {
    context->setAppDbConnection(nullptr);
    EXPECT_FALSE(add("frank", "frank-pw"));
    EXPECT_TRUE(dialog().isVisible());
}
