#include "common/framework/engine_call.h"

#include "common/framework/hour_glass_on2.h"
#include "common/framework/screen_pointer.h"
#include "common/framework/text_box_progress.h"
#include "common/results/data_grid.h"
#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"

#include "ado/ado_error.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "zelk/engine_errors.h"
#include "zelk/user_interface.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using namespace tarnwick;
using tarnwick::testing::clickButton;
using tarnwick::testing::WhenShown;

namespace {

// Rows for minutes.
const std::string kLongRows =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) SELECT x FROM c";
// Runs until it is interrupted (or for minutes).
const std::string kLongQuery = "SELECT count(*) FROM (" + kLongRows + ")";

automation::EngineError raisedBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const automation::EngineError& error) {
        return error;
    }
    ADD_FAILURE() << "nothing raised";
    return automation::EngineError(0, "", "");
}

class EngineCallTest : public tarnwick::testing::ProgramFixture {
protected:
    EngineCall& calls() { return context->engineCall(); }
};

TEST_F(EngineCallTest, AQuickCallReturnsItsResultWithoutAProgressWindow) {
    WhenShown progress("EngineProgress", [](QWidget&) {});
    bool onEngineThread = false;
    const int result = calls().run(nullptr, "Counting", [&] {
        onEngineThread = calls().onEngineThread() && QThread::currentThread() != QGuiApplication::instance()->thread();
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(onEngineThread);
    EXPECT_FALSE(calls().isRunning());
    QTest::qWait(0);
    EXPECT_FALSE(progress.fired());
}

TEST_F(EngineCallTest, AnEngineErrorComesBackWithNumberSourceAndText) {
    const automation::EngineError error =
        raisedBy([&] { calls().run(nullptr, "Opening the alias", [&] { engine->GetDbAlias("nosuch"); }); });
    EXPECT_EQ(error.number(), zelk::EngineErrorNumber(44));
    EXPECT_EQ(error.source(), "Quillmoor");
    EXPECT_EQ(error.description(), "Alias nosuch is not defined yet");
}

TEST_F(EngineCallTest, ACallThatThrowsLeavesPointerAndGridRestored) {
    QWidget window;
    auto* grid = new DataGrid(&window);
    try {
        HourGlassOn2 busy(context->screenPointer());
        busy.SetForm(&window, grid);
        calls().run(&window, "Reading", [] { throw std::runtime_error("the driver gave up"); });
        FAIL() << "nothing raised";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the driver gave up");
    }
    EXPECT_EQ(context->screenPointer().value(), MousePointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(grid->isEnabled());
}

// What a long statement on an alias does while the call waits, and when Cancel is pressed: the
// events in the order the GUI thread saw them. A timer that ticks on the GUI thread until the
// progress window shows notes its ticks, a run of them as one "tick".
struct CancelledRun {
    std::vector<std::string> events;
    std::optional<automation::EngineError> error;
};

// Half the engine call's progress delay: the window must not show before it.
constexpr int kHalfTheProgressDelayMs = 200;

CancelledRun cancelAfterProgress(EngineCall& calls, const std::function<void()>& work) {
    CancelledRun run;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] {
        if (run.events.empty() || run.events.back() != "tick") run.events.push_back("tick");
    });
    ticking.start(20);
    QTimer halfway;
    halfway.setSingleShot(true);
    QObject::connect(&halfway, &QTimer::timeout, [&] { run.events.push_back("halfway"); });
    halfway.start(kHalfTheProgressDelayMs);
    WhenShown progress("EngineProgress", [&](QWidget& window) {
        ticking.stop();
        run.events.push_back("progress shown");
        clickButton(window, "cmdCancel");
        run.events.push_back("Cancel pressed");
    });
    try {
        calls.run(nullptr, "Running the query", work);
    } catch (const automation::EngineError& error) {
        run.error = error;
    }
    run.events.push_back("call ended");
    return run;
}

// The statement runs for minutes unless it is interrupted, so the call's ending with the
// cancellation after Cancel was pressed shows that Cancel stopped it. The GUI thread serves its
// timers before and after the halfway point, while the call waits for the statement.
void expectCancelledInTime(const CancelledRun& run) {
    EXPECT_EQ(run.events,
              (std::vector<std::string>{"tick", "halfway", "tick", "progress shown", "Cancel pressed", "call ended"}));
    ASSERT_TRUE(run.error.has_value());
    EXPECT_EQ(run.error->description(), kOperationCancelledText);
    EXPECT_EQ(run.error->number(), ado::error::adErrOperationCancelled);
}

TEST_F(EngineCallTest, ALongStatementShowsTheProgressWindowAndCancelInterruptsIt) {
    engine->AddDbAlias("lab", makeSqliteFile("lab.db", {"CREATE TABLE t (v INTEGER)"}));
    auto alias = engine->GetDbAlias("lab");
    const CancelledRun run = cancelAfterProgress(calls(), [&] { alias->GetConnection()->execute(kLongQuery); });
    expectCancelledInTime(run);
    EXPECT_FALSE(calls().isRunning());
    // the alias serves the next call
    const int answer = calls().run(
        nullptr, "Reading", [&] { return alias->GetConnection()->execute("SELECT 7")->fields()[0].value().toInt32(); });
    EXPECT_EQ(answer, 7);
}

TEST_F(EngineCallTest, ALongQueryOfTheEngineIsCancelled) {
    engine->AddDbAlias("lab", makeSqliteFile("lab.db"));
    std::string query = std::string("lab: ") + kLongQuery;
    expectCancelledInTime(cancelAfterProgress(calls(), [&] { engine->SQLExecute(query); }));
}

// A validation's rows are fetched ahead of its checks on a thread of their own: Cancel stops
// the fetching there, and the validation ends with the cancellation.
TEST_F(EngineCallTest, ALongValidationIsCancelledWhileItsRowsAreReadAhead) {
    std::vector<std::string> rules{"x > 0"};
    std::vector<std::string> messages{"not positive"};
    std::string report;
    expectCancelledInTime(cancelAfterProgress(
        calls(), [&] { engine->Validate("SELECT x FROM (" + kLongRows + ")", "x", rules, messages, report); }));
    EXPECT_EQ(report, "");
    // the application database serves the next validation
    calls().run(nullptr, "Validating", [&] {
        engine->Validate("SELECT x FROM (SELECT 1 AS x UNION ALL SELECT -1)", "x", rules, messages, report);
    });
    EXPECT_EQ(report, "Row(-1): not positive");
}

TEST_F(EngineCallTest, AMessageOfTheEngineThreadIsAnsweredOnTheGuiThread) {
    ui->expectMessage("Invalid blob query");
    calls().run(nullptr, "Running", [] { zelk::ShowMessage("Invalid blob query"); });
    ASSERT_EQ(ui->asked().size(), 1u);
    EXPECT_EQ(ui->asked()[0].request.text, "Invalid blob query");
    EXPECT_TRUE(ui->asked()[0].onGuiThread);

    EXPECT_NONFATAL_FAILURE(calls().run(nullptr, "Running", [] { zelk::ShowMessage("Nobody expects this"); }),
                            "unexpected message: \"Nobody expects this\"");
}

TEST_F(EngineCallTest, TheEnginesRefusedBlobQueryReachesTheScriptedInterface) {
    ui->expectMessage("Invalid blob query");
    std::string query = "select";
    auto result = calls().run(nullptr, "Running", [&] { return engine->SQLExecuteBlob(query); });
    EXPECT_EQ(result, nullptr);
    ASSERT_EQ(ui->asked().size(), 1u);
    EXPECT_TRUE(ui->asked()[0].onGuiThread);
}

TEST_F(EngineCallTest, ProgressLinesOfTheEngineThreadArriveInOrder) {
    QPlainTextEdit box;
    automation::Variant attached(std::static_pointer_cast<automation::Object>(TextBoxProgress::of(box)));
    engine->AttachProgressTextbox(attached);
    calls().run(nullptr, "Transferring", [&] {
        for (const char* line : {"Transfer started", "10 rows inserted successfully.", "Transfer ended"})
            engine->WriteProgressTextbox(line);
    });
    EXPECT_EQ(box.toPlainText(), "Transfer started\n10 rows inserted successfully.\nTransfer ended");
    engine->DetachProgressTextBox();
}

// A long report and many lines go into the box in blocks of lines: its text is the lines in
// their order, with far fewer paragraphs than lines, and the caret ends after the last line.
TEST_F(EngineCallTest, ManyProgressLinesGoIntoTheBoxInBlocks) {
    QPlainTextEdit box;
    box.resize(400, 300);
    box.setPlainText("already there");
    automation::Variant attached(std::static_pointer_cast<automation::Object>(TextBoxProgress::of(box)));
    engine->AttachProgressTextbox(attached);
    std::string report;
    for (int row = 1; row <= 3000; ++row)
        report += (row > 1 ? "\r\n" : "") + ("Row(" + std::to_string(row) + "): failed");
    QString expected = "already there\n" + QString::fromStdString(report).replace("\r\n", "\n");
    calls().run(nullptr, "Validating", [&] {
        engine->WriteProgressTextbox(report);
        for (int line = 1; line <= 2000; ++line) engine->WriteProgressTextbox("line " + std::to_string(line));
        engine->WriteProgressTextbox("");
        engine->WriteProgressTextbox("last");
    });
    for (int line = 1; line <= 2000; ++line) expected += "\nline " + QString::number(line);
    expected += "\n\nlast";
    EXPECT_EQ(box.toPlainText(), expected);
    EXPECT_LE(box.blockCount(), 5004 / 50) << "lines go in blocks, not a paragraph each";
    EXPECT_TRUE(box.textCursor().atEnd());
    box.show();
    QTest::qWait(50);
    box.grab().save(QString::fromStdString(tarnwick::testing::makeTempFolder("progress_box") + "/box.png"));
    engine->DetachProgressTextBox();
}

// A long report given up to the box is converted piece by piece: a line of characters of
// several bytes far longer than a piece, a CR LF where a piece would end and many short lines
// read back whole and in order.
TEST_F(EngineCallTest, ALongReportGivenUpToTheBoxReadsBackWhole) {
    QPlainTextEdit box;
    automation::Variant attached(std::static_pointer_cast<automation::Object>(TextBoxProgress::of(box)));
    engine->AttachProgressTextbox(attached);
    std::string report = std::string(16383, 'a') + "\r\n";
    for (int i = 0; i < 20000; ++i) report += i % 3 == 0 ? "\u20ac" : "\u00e9";
    for (int row = 1; row <= 3000; ++row) report += "\r\nRow(" + std::to_string(row) + "): Gr\u00f6\u00dfe \u2264 0";
    const QString expected = QString::fromStdString(report).replace("\r\n", "\n");
    calls().run(nullptr, "Validating", [&] {
        engine->WriteProgressTextbox("first");
        engine->WriteProgressTextbox(std::move(report));
    });
    EXPECT_EQ(box.toPlainText(), "first\n" + expected);
    EXPECT_TRUE(box.textCursor().atEnd());
    engine->DetachProgressTextBox();
}

TEST_F(EngineCallTest, AnotherCallWhileOneRunsIsRefused) {
    std::promise<void> release;
    std::optional<automation::EngineError> refused;
    QTimer::singleShot(0, [&] {
        refused = raisedBy([&] { calls().run(nullptr, "Second", [] {}); });
        release.set_value();
    });
    calls().run(nullptr, "First", [&] { release.get_future().wait(); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(static_cast<std::uint32_t>(refused->number()), 0x80040102u);
    EXPECT_EQ(refused->source(), "ZELK");
}

}  // namespace
