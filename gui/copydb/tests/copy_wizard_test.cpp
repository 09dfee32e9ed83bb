// The copy wizard from the main window's menu, end to end: the copy tests' SQLite source into
// PostgreSQL, three tables chosen of which one cannot be read, a column renamed on the first
// tab, a table of two source tables joined on the second, the run with its progress panel, the
// saved job, and the job opened again at step 2 with the same plan; and a saved copy job run
// as a task while step 3 is open, which leaves the wizard's plan, its run and its save alone; and
// a copy job run as a task whose target alias has gone.

#include "copydb/dlg_copy_db2.h"
#include "wizard_fixture.h"

#include "core/jobs/job_store.h"

#include "main/task_schedule.h"

#include "common/framework/shared_procedures.h"
#include "common/store/app_db_statements.h"

#include "ado/connection.h"
#include "automation/vb_date.h"
#include "automation/vb_text.h"

#include <QEvent>
#include <QGroupBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shown;
        return false;
    }
    int shown = 0;
};

// Every table of the plan with its columns, in order.
std::string describePlan() {
    std::string text = CopyJob().srcAlias + ">" + CopyJob().tgtAlias;
    for (std::int32_t i = 1; i <= CopyJob().CopyTables.Count(); ++i) {
        const CopyTable& table = *CopyJob().CopyTables.Item(automation::Variant(i));
        text += "\n" + table.name + " join{" + table.join + "}:";
        for (std::int32_t c = 1; c <= table.copyFields.Count(); ++c) {
            const CopyField& field = *table.copyFields.Item(automation::Variant(c));
            text += " " + field.name + "=" + field.stable + "." + field.scolumn;
        }
    }
    return text;
}

class CopyWizardTest : public WizardFixture {
protected:
    void TearDown() override {
        dropTargets();
        target.reset();
        WizardFixture::TearDown();
    }
    void dropTargets() {
        if (!target) return;
        for (const char* table : {"Album", "Track", "AlbumTrack"}) {
            try {
                target->execute(std::string("DROP TABLE \"") + table + "\"");
            } catch (...) {
            }
        }
    }
    // The copies keep the names the wizard gave them, capitals too.
    std::int32_t targetRows(const std::string& table) {
        std::string query = "select count(*) from [tgt].\"" + table + "\"";
        return engine->SQLReadOne(query).toInt32();
    }
    // The saved copy job "nightly": the source's Track into the alias "nightly_tgt", on a plan of
    // its own.
    void saveNightlyTrackCopy() {
        CopyDatabase nightly;
        nightly.CopyDBInit("1");
        nightly.SetSrcDbAlias(context->tableCache(), *engineRunner, "src");
        nightly.SetTgtDbAlias(context->tableCache(), *engineRunner, "nightly_tgt");
        auto table = std::make_shared<CopyTable>();
        table->Init(*engineRunner, nightly, "Track", false, true);
        nightly.CopyTables.Add(table, table->name);
        nightly.Save(AppDatabaseOf(*context, nullptr), context->userInterface(), "nightly");
    }
    // A task for "nightly" due a minute from the test's moment, with the job timer on.
    void scheduleNightlyTask() {
        main->taskSchedule().setClock({[this] { return now; }, [] {}});
        JobStore(AppDatabaseOf(*context, nullptr), context->userId())
            .insertTask("nightly", home + "/nightly.log", "WAITING", now + kMinute);
        main->taskSchedule().ScheduleNextTask();
        main->taskSchedule().AutoRunSwitch();
    }
    // A minute on, the job timer's tick, its click handled.
    void runDueTasks() {
        now += kMinute;
        main->taskSchedule().JobTimer_Timer();
        QCoreApplication::sendPostedEvents();
    }

    static constexpr double kMinute = 1.0 / 1440;
    double now = automation::DateSerial(2026, 12, 15) + automation::TimeSerial(3, 0, 0);
    std::shared_ptr<ado::Connection> target;
};

TEST_F(CopyWizardTest, NewPlanFromTheMenuRunsSavesAndOpensAgain) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    target = addServerAlias("tgt", source);
    dropTargets();
    makeSqliteDatabase(sourceFile, {"CREATE TABLE Gone (x INTEGER)"});
    ShowCounter panelShows;

    WhenShown step1("DlgCopyDB1", [&](QWidget& window) {
        pick(window, "DAliasCmb", "tgt");
        pick(window, "SAliasCmb", "src");
        auto& list = findWidget<QListWidget>(window, "STableLst");
        for (const char* name : {"Album", "Gone", "Track"})
            list.findItems(name, Qt::MatchExactly).at(0)->setSelected(true);
        makeSqliteDatabase(sourceFile, {"DROP TABLE Gone"});
        ui->expectMessageContaining("This source table will be removed from copy list.");
        click(window, "NextCmd");
    });
    WhenShown step2("DlgCopyDB2", [&](QWidget& window) {
        auto& dialog = dynamic_cast<DlgCopyDB2&>(window);
        EXPECT_EQ(dialog.SSTab1().currentIndex(), 0);
        EXPECT_EQ(planTables(), (std::vector<std::string>{"Album", "Track"}));
        pick(window, "p1_dTableCmb", "Album");
        pick(window, "p1_dColCmb", "Title");
        type(window, "p1_dColNameTxt", "AlbumTitle");
        click(window, "p1_updateCmd");
        click(window, "p1_applyCmd");

        dialog.selectTab(3);
        pick(window, "p3_sTableCmb", "Track");
        type(window, "p3_dTableTxt", "AlbumTrack");
        click(window, "p3_addCmd");

        dialog.selectTab(2);
        ui->expectQuestion(kOneSourceQuestion, ui::Answer::Yes);
        pick(window, "p2_dTableCmb", "AlbumTrack");
        pick(window, "p2_sTableCmb", "Album");
        pick(window, "p2_sColCmb", "Title");
        type(window, "p2_dColNameTxt", "AlbumTitle");
        click(window, "p2_addNewCmd");
        findWidget<QPlainTextEdit>(window, "p2_joinTxt").setPlainText("Track.AlbumId = Album.AlbumId");
        click(window, "p2_applyCmd");
        click(window, "p2_nextCmd");
    });
    WhenShown step3("DlgCopyDB3", [&](QWidget& window) {
        findWidget<QGroupBox>(window, "BaseFrame").installEventFilter(&panelShows);
        type(window, "LogFileTxt", QString::fromStdString(home + "/wizard.log"));
        click(window, "Execute");
        type(window, "jobNameTxt", "wizard job");
        click(window, "saveCmd");
        click(window, "ExitCmd");
    });
    trigger("mnuCopyDB");
    ASSERT_TRUE(step3.fired());

    EXPECT_EQ(targetRows("Album"), copy_source::kAlbums);
    EXPECT_EQ(targetRows("Track"), copy_source::kTracks);
    EXPECT_EQ(targetRows("AlbumTrack"), copy_source::kTracks);
    EXPECT_EQ(engine->SQLReadOne("select count(*) from [tgt].\"Album\" where \"AlbumTitle\" = 'Album 7'").toInt32(), 1);
    EXPECT_EQ(
        engine->SQLReadOne("select count(*) from [tgt].\"AlbumTrack\" where \"AlbumTitle\" = 'Album ' || \"AlbumId\"")
            .toInt32(),
        copy_source::kTracks);
    EXPECT_GE(panelShows.shown, 1);  // the tracks are more than the panel's 500 rows
    // the target alias's lists were read again
    bool listed = false;
    for (const automation::Variant& name : *context->tableCache().GetCachedTables("tgt"))
        listed = listed || automation::equalsNoCase(name.toString(), "albumtrack");
    EXPECT_TRUE(listed);
    EXPECT_EQ(
        ReadAppDbValue(*AppDatabaseOf(*context, nullptr), "SELECT COUNT(*) FROM [zelk_default_dbalias].COPY_TABLE", {})
            .toInt32(),
        3);
    EXPECT_EQ(
        ReadAppDbValue(*AppDatabaseOf(*context, nullptr), "SELECT COUNT(*) FROM [zelk_default_dbalias].COPY_COLUMN", {})
            .toInt32(),
        2 + 3 + 4);

    const std::string planned = describePlan();
    WhenShown picker("DlgGetCopyDBJob", [](QWidget& window) {
        pick(window, "ObjectCmb", "wizard job");
        click(window, "OkCmd");
    });
    WhenShown reopened("DlgCopyDB2", [&](QWidget& window) {
        EXPECT_EQ(describePlan(), planned);
        EXPECT_EQ(listItems(findWidget<QListWidget>(window, "p3_dTableLst")),
                  QStringList({"Album", "Track", "AlbumTrack"}));
        // the source alias's tables as its cached list has them
        EXPECT_EQ(findWidget<QComboBox>(window, "p3_sTableCmb").count(),
                  static_cast<int>(context->tableCache().GetCachedTables("src")->count()));
        EXPECT_GE(findWidget<QComboBox>(window, "p3_sTableCmb").findText("PlaylistTrack"), 0);
        window.close();  // no step 3
    });
    trigger("mnuOldCopyDB");
    EXPECT_TRUE(reopened.fired());
}

// The job timer runs the saved copy job "nightly" (Track into another alias) while the user's
// plan (Album into "tgt") stands at step 3: the task works on a plan of its own, so the
// wizard's plan, its run and the job it saves are the user's.
TEST_F(CopyWizardTest, ACopyJobRunAsATaskWhileStepThreeIsOpenLeavesTheWizardsPlan) {
    engine->AddDbAlias("tgt", makeSqliteFile("tgt.db"));
    engine->AddDbAlias("nightly_tgt", makeSqliteFile("nightly.db"));
    saveNightlyTrackCopy();
    scheduleNightlyTask();
    JobStore store(AppDatabaseOf(*context, nullptr), context->userId());

    WhenShown step1("DlgCopyDB1", [&](QWidget& window) {
        pick(window, "DAliasCmb", "tgt");
        pick(window, "SAliasCmb", "src");
        findWidget<QListWidget>(window, "STableLst").findItems("Album", Qt::MatchExactly).at(0)->setSelected(true);
        click(window, "NextCmd");
    });
    WhenShown step2("DlgCopyDB2", [&](QWidget& window) { click(window, "p1_nextCmd"); });
    std::string planned;
    WhenShown step3("DlgCopyDB3", [&](QWidget& window) {
        planned = describePlan();
        runDueTasks();
        EXPECT_EQ(store.readTask("nightly")->status, "DONE");
        EXPECT_EQ(store.readTask("nightly")->notes, "");
        EXPECT_EQ(describePlan(), planned);
        grabWindow(window, "step3-after-task");

        type(window, "LogFileTxt", QString::fromStdString(home + "/wizard.log"));
        click(window, "Execute");
        type(window, "jobNameTxt", "mine");
        click(window, "saveCmd");
        click(window, "ExitCmd");
    });
    trigger("mnuCopyDB");
    ASSERT_TRUE(step3.fired());
    EXPECT_EQ(planned, "src>tgt\nAlbum join{}: AlbumId=Album.AlbumId Title=Album.Title");

    EXPECT_EQ(engine->SQLReadOne("select count(*) from [nightly_tgt].Track").toInt32(), copy_source::kTracks);
    EXPECT_EQ(engine->SQLReadOne("select count(*) from [tgt].Album").toInt32(), copy_source::kAlbums);
    EXPECT_THROW(engine->SQLReadOne("select count(*) from [tgt].Track"), std::exception);
    EXPECT_EQ(fileContents(home + "/wizard.log").find("Failed"), std::string::npos)
        << fileContents(home + "/wizard.log");
    // the user's job as the user planned it
    CopyDatabase mine;
    mine.CopyDBInit("1");
    ASSERT_TRUE(mine.LoadJob(AppDatabaseOf(*context, nullptr), "mine"));
    EXPECT_EQ(mine.srcAlias, "src");
    EXPECT_EQ(mine.tgtAlias, "tgt");
    ASSERT_EQ(mine.CopyTables.Count(), 1);
    EXPECT_EQ(mine.CopyTables.Item(automation::Variant(1))->name, "Album");
}

// The copy job's target alias has gone since the job was saved: its task fails with that
// reason in its notes and its log, and nothing is made in the database the alias named.
TEST_F(CopyWizardTest, ACopyJobTaskWhoseTargetAliasIsGoneFailsAndMakesNothing) {
    const std::string targetFile = makeSqliteFile("nightly.db");
    engine->AddDbAlias("nightly_tgt", targetFile);
    saveNightlyTrackCopy();
    engine->RemoveDbAlias("nightly_tgt");
    scheduleNightlyTask();
    runDueTasks();

    const std::optional<Task> task = JobStore(AppDatabaseOf(*context, nullptr), context->userId()).readTask("nightly");
    ASSERT_TRUE(task);
    EXPECT_EQ(task->status, "DONE");
    EXPECT_EQ(task->notes, "failed: Alias nightly_tgt is not defined yet");
    const std::string log = fileContents(home + "/nightly.log");
    EXPECT_TRUE(
        log.ends_with("\r\nAlias nightly_tgt is not defined yet\r\n"
                      "Job nightly failed. Alias nightly_tgt is not defined yet\r\n"))
        << log;
    engine->AddDbAlias("check", targetFile);
    EXPECT_THROW(engine->SQLReadOne("select count(*) from [check].Track"), std::exception);
}

}  // namespace
