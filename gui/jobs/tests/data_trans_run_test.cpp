// The execution page of the data-management job editor: page switching, the checks before a
// run, the delete options as task types on SQLite, and a transfer from PostgreSQL to MariaDB
// with its lines in "Result Summary" and the log, run to its end or cancelled part-way.

#include "job_windows_fixture.h"

#include "common/framework/engine_call.h"
#include "common/framework/my_msg_box.h"
#include "common/testing/when_shown.h"

#include "ado/cancellation.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "scoped_env.h"
#include "test_services.h"
#include "vumo/vumo.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// The numbers in targetRows (17, 21, 22) and the row counts expected in the tests are worked out
// from this 20, so they have to change along with it.
constexpr int kSourceRows = 20;

class DataTransRunTest : public JobWindowsFixture {
protected:
    // The base set-up runs first, because the log path is built from home. No file is created
    // here; a run with this path in its log box has to write it.
    void SetUp() override {
        JobWindowsFixture::SetUp();
        log = home + "/run.log";
    }

    static QLineEdit& box(QWidget& window, const char* name) { return findWidget<QLineEdit>(window, name); }
    static QPlainTextEdit& result(QWidget& window) { return findWidget<QPlainTextEdit>(window, "txtResult"); }
    static void press(QWidget& window, const char* name) {
        QTest::mouseClick(&findWidget<QPushButton>(window, name), Qt::LeftButton);
    }
    // Sets the three boxes outright, so no tick that the job type gives by default is left over.
    // setChecked changes a box whether or not the page it sits on is showing.
    static void setChecks(QWidget& window, bool extra, bool unlike, bool like) {
        findWidget<QCheckBox>(window, "ExtraCheck").setChecked(extra);
        findWidget<QCheckBox>(window, "UnlikeCheck").setChecked(unlike);
        findWidget<QCheckBox>(window, "LikeCheck").setChecked(like);
    }
    // A window of the type on the execution page with the tables and the log file.
    DlgDataTrans& runWindow(const std::string& type, const std::string& source, const std::string& target) {
        // The table texts go in on the first page. The press of RunCmd then only switches to the
        // execution page, where the log name is filled in. The caller sets the check boxes and
        // presses RunCmd once more, and that second press is the run.
        DlgDataTrans& window = openEditor("", type);
        box(window, "TxtStable").setText(QString::fromStdString(source));
        box(window, "TxtDtable").setText(QString::fromStdString(target));
        press(window, "RunCmd");
        box(window, "LogFileTxt").setText(QString::fromStdString(log));
        return window;
    }

    // The 20 rows of the source, and a target that lacks the last three, has rows 4 and 9
    // changed and two keys of its own.
    static std::vector<std::string> sourceRows(const std::string& table) {
        // The list holds the CREATE statement first and then one INSERT per row, 'row 1' to 'row
        // 20', so it must be executed in order on a database without that table.
        std::vector<std::string> statements{"CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))"};
        for (int id = 1; id <= kSourceRows; ++id)
            statements.push_back("INSERT INTO " + table + " VALUES (" + std::to_string(id) + ", 'row " +
                                 std::to_string(id) + "')");
        return statements;
    }
    static std::vector<std::string> targetRows(const std::string& table) {
        // Starts from the same 20 rows and ends with 19: 20 - 3 + 2. Against the source that makes
        // fifteen equal rows (1 to 17 without 4 and 9), two changed ones and two keys the source
        // lacks. The delete tests count on these three groups.
        std::vector<std::string> statements = sourceRows(table);
        statements.push_back("DELETE FROM " + table + " WHERE id > 17");
        statements.push_back("UPDATE " + table + " SET name = 'changed' WHERE id IN (4, 9)");
        statements.push_back("INSERT INTO " + table + " VALUES (21, 'extra'), (22, 'extra')");
        return statements;
    }

    // Reads through the engine, so the statement names its table by alias, as in [B].T, and the
    // alias must have been added before. The recordset is closed before the return, so that it
    // does not stay open on a database that later steps use.
    std::int32_t count(std::string statement) {
        std::shared_ptr<ado::Recordset> rows = engine->SQLRead(statement);
        const std::int32_t value = rows->fields().item(std::size_t{0}).value().toInt32();
        rows->close();
        return value;
    }

    // The path alone. Whether the file exists tells a test if a run got as far as writing its log.
    std::string log;
};

TEST_F(DataTransRunTest, TheFirstExecuteOnlySwitchesAndARunNeedsItsLogAndBothSides) {
    DlgDataTrans& window = openEditor("", "COMPARE_DATA");
    press(window, "RunCmd");
    // isVisibleTo asks whether the widget would show with its window, so the answer depends on the
    // chosen page and not on what the screen does with the window.
    EXPECT_TRUE(findWidget<QGroupBox>(window, "Frame2").isVisibleTo(&window));
    EXPECT_FALSE(findWidget<QGroupBox>(window, "Frame1").isVisibleTo(&window));
    EXPECT_EQ(findWidget<QPushButton>(window, "RunCmd").text(), "Run");
    for (const char* shown : {"ClearCmd", "ViewLogCmd"})
        EXPECT_TRUE(findWidget<QPushButton>(window, shown).isVisibleTo(&window)) << shown;
    for (const char* hidden : {"SaveCmd", "LoadCmd", "ExchangeCmd"})
        EXPECT_FALSE(findWidget<QWidget>(window, hidden).isVisibleTo(&window)) << hidden;
    EXPECT_EQ(result(window).toPlainText(), "");
    EXPECT_EQ(result(window).font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

    // A marker text: whether it is still there after a press tells if that press got as far as
    // emptying the result box.
    result(window).setPlainText("earlier run");
    press(window, "ViewLogCmd");  // no log name: nothing
    // Expected only after View Log has been pressed, so the message belongs to the run and not to
    // View Log.
    ui->expectMessage("Please specify log file name.");
    press(window, "RunCmd");
    // The log name is checked before the result box is emptied, so the marker stays. The table
    // checks further down come after the emptying.
    EXPECT_EQ(result(window).toPlainText(), "earlier run");

    box(window, "LogFileTxt").setText(QString::fromStdString(log));
    struct Case {
        const char* source;
        const char* target;
        const char* message;
    };
    for (const Case& c :
         {Case{"  ", "[B].T(*id)", "Source not defined"}, Case{"[A].S(*id)", "", "Target table not defined"}}) {
        // Each case leaves out one side and fills the other, so the message can come from that
        // side alone. A source of two blanks counts as not defined, like the empty target.
        box(window, "TxtStable").setText(c.source);
        box(window, "TxtDtable").setText(c.target);
        result(window).setPlainText("earlier run");
        press(window, "RunCmd");
        EXPECT_EQ(result(window).toPlainText(), "");
        // This notice is a window of its own held by the context and not a message announced
        // through expectMessage, so the test looks it up and reads its text.
        myMsgBox* notice = context->loadedInstance<myMsgBox>();
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->Message().text(), c.message);
        // Hidden again so that the visibility check of the next case proves a new showing and not
        // the notice left from this one.
        notice->hide();
    }
    press(window, "ClearCmd");
    press(window, "SwitchCmd");
    // A newly opened editor hides ExchangeCmd as well; it appears once the user has come back from
    // the execution page.
    EXPECT_TRUE(findWidget<QPushButton>(window, "ExchangeCmd").isVisibleTo(&window));
    EXPECT_EQ(findWidget<QPushButton>(window, "RunCmd").text(), "Execute");
}

// View Log where nothing shows a text file (no editor set, no viewer on the search path): a log
// not written yet is said in a message, a written one shows in the program's own window.
TEST_F(DataTransRunTest, ViewLogWithoutAViewerShowsTheLogInTheProgramOrSaysWhy) {
    DlgDataTrans& window = openEditor("", "COMPARE_DATA");
    press(window, "RunCmd");
    box(window, "LogFileTxt").setText(QString::fromStdString(log));
    // PATH is replaced by a folder under home that holds no programs, and both editor variables
    // are unset. A viewer or editor installed on the machine that runs the test could otherwise be
    // started and change the outcome.
    ScopedEnv bareMachine;
    bareMachine.set("VISUAL", std::nullopt).set("EDITOR", std::nullopt).set("PATH", home + "/no-programs");
    ui->expectMessage("Cannot show " + log + ": the file does not exist.");
    press(window, "ViewLogCmd");
    // Settles the expected message before the log is written, so it is the first press that has to
    // have given it.
    ui->verify();
    // Binary mode keeps the "\r\n" as it stands on any platform, and the temporary stream closes
    // at the end of the statement, so the file is complete before View Log reads it. The window
    // receives the line end as a single "\n".
    std::ofstream(log, std::ios::binary) << "Job compared\r\n";
    press(window, "ViewLogCmd");
    EXPECT_EQ(dialogs->longTextsShown(), std::vector<QString>{"Job compared\n"});
}

TEST_F(DataTransRunTest, AWindowWithoutARunnableTypeEmptiesTheBoxAndRunsNothing) {
    engine->AddDbAlias("A", makeSqliteFile("a.db", sourceRows("S")));
    engine->AddDbAlias("B", makeSqliteFile("b.db", targetRows("T")));
    for (const char* type : {"", "DELETE_LIKE_DATA"}) {
        // Tables, aliases, log name and ticks are all in place, which leaves the type as the one
        // reason why nothing runs.
        DlgDataTrans& window = runWindow(type, "[A].S(*id, name)", "[B].T(*id, name)");
        setChecks(window, true, true, true);
        result(window).setPlainText("earlier run");
        press(window, "RunCmd");
        EXPECT_EQ(result(window).toPlainText(), "") << type;
        // 19 is the full count of targetRows, so not one row was deleted or added, although all
        // three boxes were ticked. The missing log file shows that the run stopped before its
        // heading was written.
        EXPECT_EQ(count("SELECT COUNT(*) FROM [B].T"), 19) << type;
        EXPECT_FALSE(std::filesystem::exists(log)) << type;
    }
}

TEST_F(DataTransRunTest, TheDeleteOptionsGiveTheirTaskTypes) {
    struct Case {
        bool extra, unlike, like;
        std::int32_t rowsLeft;
    };
    // The rows left are counted from the 19 of targetRows: 19 - 15 = 4 without the equal rows, 19
    // - 2 = 17 without the extra or the changed ones, and 19 - 15 - 2 - 2 = 0 without all three
    // groups. The task type is a sum of the ticked boxes: 8 for extra, 16 for like and 32 for
    // unlike, together 56.
    const Case cases[] = {
        {true, true, true, 0},     // 56
        {false, false, true, 4},   // 16: the fifteen equal rows
        {true, false, false, 17},  // 8: the two keys of the target's own
        {false, true, false, 17},  // 32: the two changed rows
        {false, false, false, 19},
    };
    engine->AddDbAlias("A", makeSqliteFile("a.db", sourceRows("S")));
    int round = 0;
    for (const Case& c : cases) {
        // A delete changes its target, so every round gets a fresh file under an alias of its own,
        // T1 to T5. The source is only compared against and is shared by the rounds.
        const std::string target = "T" + std::to_string(++round);
        SCOPED_TRACE(target);
        engine->AddDbAlias(target, makeSqliteFile(target + ".db", targetRows("T")));
        DlgDataTrans& window = runWindow("DELETE_DATA", "[A].S(*id, name)", "[" + target + "].T(*id, name)");
        setChecks(window, c.extra, c.unlike, c.like);
        // With no box ticked two messages follow each other, the editor's and then the engine's,
        // and both have to be announced before the press, in that order.
        if (!c.extra && !c.unlike && !c.like) {
            ui->expectMessage("You did not choose data to be deleted.");
            // the run goes on with task type 0, which the engine refuses
            ui->expectMessage("ClearData takes the task 8, 16, 32 or 48, or 8 added to one of the others, not 0.");
        }
        press(window, "RunCmd");
        EXPECT_EQ(count("SELECT COUNT(*) FROM [" + target + "].T"), c.rowsLeft);
        const std::string text = result(window).toPlainText().toStdString();
        // rfind with position 0 matches only at the start of the text, so this is a test for a
        // prefix. It holds for the refused round too: the heading is there before the engine turns
        // the task down.
        EXPECT_EQ(text.rfind("Delete [" + target + "].T in comparison to [A].S", 0), 0u) << text;
    }
}

TEST_F(DataTransRunTest, ATransferFromPostgresToMariaDbInsertsTheMissingRows) {
    TARNWICK_REQUIRE_SOURCE(postgres, Server::Postgres);
    TARNWICK_REQUIRE_SOURCE(mariadb, Server::MariaDb);
    const std::shared_ptr<ado::Connection> src = addServerAlias("src", postgres);
    const std::shared_ptr<ado::Connection> tgt = addServerAlias("tgt", mariadb);
    const std::string srcTable = serverTableName("run_src");
    const std::string tgtTable = serverTableName("run_tgt");
    // The drops at the end are not reached when a test is left early, and the CREATE TABLE of
    // sourceRows would then fail on the leftover table.
    src->execute("DROP TABLE IF EXISTS " + srcTable);
    tgt->execute("DROP TABLE IF EXISTS " + tgtTable);
    for (const std::string& statement : sourceRows(srcTable)) src->execute(statement);
    for (const std::string& statement : targetRows(tgtTable)) tgt->execute(statement);

    DlgDataTrans& window =
        runWindow("TRANSFER_DATA", "[src]." + srcTable + "(*id, name)", "[tgt]." + tgtTable + "(*id, name)");
    // Extra alone is task type 1: rows whose key the target lacks are inserted, and rows 4 and 9
    // are not to be brought into line with the source.
    setChecks(window, true, false, false);
    press(window, "RunCmd");
    // Counts on the test's own connection to the target server and not through the engine, so the
    // check does not lean on the code that moved the rows.
    const auto rows = [&](const std::string& where) {
        return tgt->execute("SELECT COUNT(*) FROM " + tgtTable + " WHERE " + where)
            ->fields()
            .item(std::size_t{0})
            .value()
            .toInt32();
    };
    // The target had 19 rows and lacked 18, 19 and 20, so 19 + 3 = 22 remain, its own keys 21 and
    // 22 among them.
    EXPECT_EQ(rows("1 = 1"), kSourceRows + 2);
    EXPECT_EQ(rows("name = 'changed'"), 2);  // task type 1: no updates
    const std::string heading = "Transfer data from [src]." + srcTable + " to [tgt]." + tgtTable;
    const std::string text = result(window).toPlainText().toStdString();
    EXPECT_EQ(text.rfind(heading + "\n", 0), 0u) << text;
    // The 1 stands for the line feed after the heading, so a larger size means that something
    // follows it. The log ends its lines with "\r\n", hence the 2 in the check below.
    EXPECT_GT(text.size(), heading.size() + 1) << "no line of the engine";
    const std::string logged = fileContents(log);
    EXPECT_EQ(logged.rfind(heading + "\r\n", 0), 0u) << logged;
    EXPECT_GT(logged.size(), heading.size() + 2) << logged;
    src->execute("DROP TABLE " + srcTable);
    tgt->execute("DROP TABLE " + tgtTable);
}

// Presses Cancel of the shown progress window, on the GUI thread, as soon as there is one.
void pressCancelOfTheProgressWindow() {
    // The window is found by its object name, and a hidden one is passed over, so a progress
    // window that is not on the screen does not get the click.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != "EngineProgress" || !window->isVisible()) continue;
        clickButton(*window, "cmdCancel");
        return;
    }
    // Without a window yet the function returns and comes back in 10 ms through the event loop.
    // Waiting in a loop here would block the GUI thread, which has to create and show that very
    // window. There is no limit to the attempts.
    QTimer::singleShot(10, qApp, pressCancelOfTheProgressWindow);
}

// The native library's first progress report of the transfer, on the engine thread: the user
// presses Cancel then, and the transfer goes on once the cancellation is asked for (or after
// ten seconds), so that Cancel comes while the rows move.
std::int32_t cancelAtFirstReport(std::int32_t, std::int32_t phase) {
    // Kept between calls, so that one transfer presses Cancel once: phase 1 clears the flag, the
    // first report of phase 2 sets it, and later reports return at once.
    static bool pressed = false;
    if (phase == 1) pressed = false;
    if (phase != 2 || pressed) return 0;
    pressed = true;
    // This runs on the engine thread, and widgets may be touched on the GUI thread alone. The
    // queued call hands the press over and returns without waiting for it.
    QMetaObject::invokeMethod(qApp, pressCancelOfTheProgressWindow, Qt::QueuedConnection);
    // The request flag ends the wait, and 1000 turns of 10 ms bound it. If Cancel is never asked
    // for, the transfer goes on and the row count of the test fails instead of the test hanging.
    for (int wait = 0; wait < 1000 && !ado::cancellationRequested(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}

TEST_F(DataTransRunTest, CancelStopsALongTransferWithTheCancellationMessage) {
    TARNWICK_REQUIRE_SOURCE(postgres, Server::Postgres);
    TARNWICK_REQUIRE_SOURCE(mariadb, Server::MariaDb);
    constexpr int kLongRows = 20000;
    const std::shared_ptr<ado::Connection> src = addServerAlias("src", postgres);
    const std::shared_ptr<ado::Connection> tgt = addServerAlias("tgt", mariadb);
    const std::string srcTable = serverTableName("cancel_src");
    const std::string tgtTable = serverTableName("cancel_tgt");
    src->execute("DROP TABLE IF EXISTS " + srcTable);
    tgt->execute("DROP TABLE IF EXISTS " + tgtTable);
    src->execute("CREATE TABLE " + srcTable + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    // PostgreSQL makes the 20000 rows itself in one statement, which spares as many separate
    // inserts from the test.
    src->execute("INSERT INTO " + srcTable + " SELECT g, 'row ' || g FROM generate_series(1, " +
                 std::to_string(kLongRows) + ") g");
    // The target starts empty, so the count after the run is the number of rows the transfer
    // moved.
    tgt->execute("CREATE TABLE " + tgtTable + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");

    DlgDataTrans& window =
        runWindow("TRANSFER_DATA", "[src]." + srcTable + "(*id, name)", "[tgt]." + tgtTable + "(*id, name)");
    setChecks(window, true, false, false);
    // With no delay the progress window comes up at once. The callback holds the engine thread
    // until Cancel is asked for, and Cancel can only be pressed in a visible window.
    context->engineCall().setProgressDelay(std::chrono::milliseconds(0));
    // An assertion, because without the callback nobody would press Cancel and the checks below
    // would say nothing about cancelling.
    ASSERT_EQ(VumoAdvise(cancelAtFirstReport), 0);
    ui->expectMessage(kOperationCancelledText);
    press(window, "RunCmd");
    // Taken away right after the run, so that a transfer in a later test of the same process does
    // not find its Cancel button pressed.
    VumoUnadvise(cancelAtFirstReport);

    const std::int32_t moved =
        tgt->execute("SELECT COUNT(*) FROM " + tgtTable)->fields().item(std::size_t{0}).value().toInt32();
    EXPECT_GT(moved, 0);
    // How many rows get through depends on timing, so the test sets bounds: more than 0 shows that
    // Cancel came while rows moved, fewer than 10000 that the transfer did not simply go on to its
    // end.
    EXPECT_LT(moved, kLongRows / 2) << "the transfer stopped soon after Cancel";
    const std::string heading = "Transfer data from [src]." + srcTable + " to [tgt]." + tgtTable;
    const std::string text = result(window).toPlainText().toStdString();
    EXPECT_EQ(text.rfind(heading + "\n", 0), 0u) << text;
    // The heading is written before the rows move and stays after a cancel; what must be absent
    // from the box and from the log is a line that reports success.
    EXPECT_EQ(text.find("successfully"), std::string::npos) << "no rows told as done: " << text;
    const std::string logged = fileContents(log);
    EXPECT_EQ(logged.rfind(heading + "\r\n", 0), 0u) << logged;
    EXPECT_EQ(logged.find("successfully"), std::string::npos) << logged;
    src->execute("DROP TABLE " + srcTable);
    tgt->execute("DROP TABLE " + tgtTable);
}

}  // namespace
