// What the task window shows of finished runs: View Log where nothing shows a text file, a
// failed run's reason whole in Notes, and a nightly batch on PostgreSQL whose second job fails,
// seen by the script, the log, the notes and the open window.

#include "dlg_task_fixture.h"

#include "common/store/app_db_statements.h"
#include "common/testing/window_look.h"

#include "ado/connection.h"
#include "scoped_env.h"

#include <QScrollBar>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// View Log on a machine where nothing shows a text file: no $VISUAL or $EDITOR, and a search
// path that holds no viewer, or only a desktop opener that gives up as a bare desktop's does (it
// finds no application and cannot start a terminal). The log shows in the program's own window;
// a log that is gone is said in a message.
TEST_F(DlgTaskTest, ViewLogWithoutAViewerShowsTheLogInTheProgramOrSaysWhy) {
    const std::string log = home + "/nightly.log";
    store->insertBatchJob("nightly", "WRITE ran");
    store->insertTask("nightly", log, "WAITING", now - kHour);
    store->markTaskDone("nightly", std::nullopt, now - kHour, 2);
    { std::ofstream(log, std::ios::binary) << "Job nightly started\r\nran\r\n"; }
    const std::string emptyFolder = home + "/no-programs";
    const std::string bareDesktop = home + "/bare-desktop";
    std::filesystem::create_directories(emptyFolder);
    std::filesystem::create_directories(bareDesktop);
    {
        std::ofstream opener(bareDesktop + "/xdg-open");
        opener << "#!/bin/sh\necho 'x-terminal-emulator: not found' >&2\nexit 3\n";
    }
    std::filesystem::permissions(bareDesktop + "/xdg-open", std::filesystem::perms::owner_all);
    ScopedEnv noEditor;
    noEditor.set("VISUAL", std::nullopt).set("EDITOR", std::nullopt);
    DlgTask& w = openWindow();
    selectEntry(w, "nightly");
    ASSERT_TRUE(button(w, "ReadLogCmd").isEnabled());

    for (const std::string& searchPath : {emptyFolder, bareDesktop}) {
        SCOPED_TRACE(searchPath);
        const ScopedEnvironment path("PATH", searchPath);
        const std::size_t before = dialogs->longTextsShown().size();
        press(w, "ReadLogCmd");
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs->longTextsShown().size() > before; }, 5000));
        ASSERT_EQ(dialogs->longTextsShown().size(), before + 1);
        EXPECT_EQ(dialogs->longTextsShown().back(), "Job nightly started\nran\n");
    }

    std::filesystem::remove(log);
    const ScopedEnvironment path("PATH", emptyFolder);
    ui->expectMessage("Cannot show " + log + ": the file does not exist.");
    press(w, "ReadLogCmd");
    ui->verify();
}

// A failed run's reason of three lines shows whole in Notes at the window's fixed size: the box
// needs no scrolling, and every control still lies whole in its frame.
TEST_F(DlgTaskTest, ThreeLinesOfAFailedRunsReasonShowWholeInNotes) {
    store->insertBatchJob("nightly", "DOJOB gone");
    store->insertTask("nightly", home + "/nightly.log", "WAITING", now - kHour);
    const std::string reason = "gone: Cannot find job gone\r\nthe script stopped at line 1\r\nnothing else ran";
    store->markTaskDone("nightly", FailedRunNotes(reason), now - kHour, 1);
    DlgTask& w = openWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectEntry(w, "nightly");
    auto& notes = findWidget<QPlainTextEdit>(w, "NotesText");
    EXPECT_EQ(notes.toPlainText().count('\n'), 2) << notes.toPlainText().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(notes.verticalScrollBar()->maximum(), 0) << "the reason must be scrolled";
    EXPECT_LE(notes.document()->size().height(), notes.viewport()->height());
    EXPECT_EQ(w.size(), QSize(twipsToPixels(7800), twipsToPixels(6345))) << "the design's size";
    const QWidget& frame = findWidget<QWidget>(w, "DefinitionFrame");
    for (const QWidget* control : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->objectName().isEmpty() || !control->isVisibleTo(&frame)) continue;
        EXPECT_TRUE(frame.contentsRect().contains(control->geometry())) << control->objectName().toStdString();
        for (const QWidget* other : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == control || other->objectName().isEmpty() || !other->isVisibleTo(&frame)) continue;
            EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                << control->objectName().toStdString() << " over " << other->objectName().toStdString();
        }
    }
    EXPECT_EQ(LookAtWindow(w, "task-management-three-line-notes"), std::vector<std::string>{});
}

class NightlyBatchTest : public DlgTaskTest {
protected:
    void TearDown() override {
        if (pg)
            for (const std::string& table : {src, first, third}) {
                try {
                    pg->execute("DROP TABLE " + table);
                } catch (...) {
                }
            }
        pg.reset();
        DlgTaskTest::TearDown();
    }

    std::int32_t rowsOf(const std::string& table) {
        return engine->SQLReadOne("select count(*) from [pg]." + table).toInt32();
    }
    // A transfer job from a table of one alias to a table of another (the engine refuses one
    // alias on both sides).
    void transfer(const std::string& job, const std::string& from, const std::string& to) {
        store->insertDataTransJob({job, "TRANSFER_DATA", 1, from, "*id, name", "", to, "*id, name", "", ""});
    }

    std::shared_ptr<ado::Connection> pg;
    std::string src = serverTableName("nightly_src");
    std::string first = serverTableName("nightly_first");
    std::string third = serverTableName("nightly_third");
};

// A batch of three transfers whose second fails, once on a missing table and once on an
// alias that is not defined: the script's branches see the failure, the third job still runs,
// and the task fails with the second job's reason in its log, its notes and the open window.
TEST_F(NightlyBatchTest, TheSecondJobFailsAndTheScriptTheLogTheNotesAndTheWindowSeeIt) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    pg = addServerAlias("pg", source);
    addServerAlias("pg2", source);  // the same database under another alias, as a target
    for (const std::string& table : {src, first, third}) {
        pg->execute("DROP TABLE IF EXISTS " + table);
        pg->execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    }
    pg->execute("INSERT INTO " + src + " VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    transfer("first", "[pg]." + src, "[pg2]." + first);
    transfer("third", "[pg]." + src, "[pg2]." + third);
    store->insertBatchJob("nightly",
                          "DOJOB first\r\nDOJOB second\r\nDOJOB third\r\n"
                          "IF STATUS(first) THEN\r\n WRITE first worked\r\nELSE\r\n WRITE first failed\r\nEND IF\r\n"
                          "IF NOT STATUS(second) THEN\r\n WRITE second failed\r\nELSE\r\n WRITE second worked\r\n"
                          "END IF\r\nIF STATUS(second) THEN\r\n WRITE wrong turn\r\nELSE\r\n WRITE second else\r\n"
                          "END IF");
    main->taskSchedule().AutoRunSwitch();
    DlgTask& w = openWindow();

    struct Case {
        std::string from, to;
        std::string reason;  // a part of the second job's failure
    };
    const std::string missing = serverTableName("invoice_copy");
    const Case cases[] = {
        {"[pg]." + src, "[pg2]." + missing, missing},
        {"[chinook]." + src, "[pg2]." + first, "Alias chinook is not defined yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        pg->execute("DELETE FROM " + first);
        pg->execute("DELETE FROM " + third);
        WriteAppDb(*AppDatabaseOf(*context, nullptr),
                   "DELETE FROM [zelk_default_dbalias].DATA_TRANS_JOB WHERE JOB_NAME = 'second'", {});
        transfer("second", c.from, c.to);
        const std::string log = home + "/nightly.log";
        std::filesystem::remove(log);
        if (store->readTask("nightly"))
            store->updateTask("nightly", log, "WAITING", now + kMinute);
        else
            store->insertTask("nightly", log, "WAITING", now + kMinute);
        main->taskSchedule().ScheduleNextTask();
        press(w, "RefreshCmd");
        selectEntry(w, "nightly");
        ASSERT_EQ(combo(w, "StatusCombo").currentText(), "WAITING");

        now += kMinute;
        tick();
        const std::string lines = fileContents(log);
        const auto at = [&lines](const std::string& line) { return lines.find("\r\n" + line + "\r\n"); };
        EXPECT_LT(at("first worked"), at("second failed")) << lines;
        EXPECT_LT(at("second failed"), at("second else")) << lines;
        EXPECT_NE(at("second else"), std::string::npos) << lines;
        for (const char* wrong : {"first failed", "second worked", "wrong turn"})
            EXPECT_EQ(at(wrong), std::string::npos) << wrong;
        EXPECT_EQ(rowsOf(first), 3);
        EXPECT_EQ(rowsOf(third), 3);  // the script went on

        const std::string notes = storedNotes("nightly");
        EXPECT_EQ(storedStatus("nightly"), "DONE");
        EXPECT_TRUE(notes.starts_with("failed: second: ")) << notes;
        EXPECT_NE(notes.find(c.reason), std::string::npos) << notes;
        EXPECT_TRUE(lines.ends_with("Job nightly failed. " + notes.substr(8) + "\r\n")) << lines;
        EXPECT_TRUE(markedFailed(w, "nightly"));
        EXPECT_EQ(notesShown(w).toStdString(), notes);
        EXPECT_EQ(combo(w, "StatusCombo").currentText(), "DONE");
    }
}

}  // namespace
