// Step 1 (aliases, tables, options, the checks of Next and a table that cannot be read), step 3
// (log file checks, runs that append their lines, saving) and the copy-job picker, on the copy
// tests' SQLite source and a SQLite target.

#include "copydb/dlg_copy_db1.h"
#include "copydb/dlg_copy_db2.h"
#include "copydb/dlg_copy_db3.h"
#include "copydb/dlg_get_copy_db_job.h"
#include "wizard_fixture.h"

#include "common/framework/engine_call.h"
#include "common/framework/form_conventions.h"
#include "common/store/app_db_statements.h"
#include "common/testing/recording_program.h"

#include "automation/collection.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <fstream>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Drives the wizard's first and third steps and the copy-job picker through their real controls,
// with "src" as the source and an empty SQLite file "tgt" as the target. Step 1 turns the user's
// choices into the plan that CopyJob() returns, and step 3 runs or saves that plan, so tests of
// step 3 fill the plan themselves instead of going through step 1. The plan is shared state, which
// the fixture starts anew for each test. Expected messages and questions are registered before the
// click that raises them, because a click returns only after its handler has run.
class WizardStepsTest : public WizardFixture {
protected:
    // The base set-up goes first, because it makes the engine ready that the second alias is added
    // to.
    void SetUp() override {
        WizardFixture::SetUp();
        engine->AddDbAlias("tgt", makeSqliteFile("target.db"));
    }

    // The table name is joined into the statement unquoted, so pass a plain name.
    std::int32_t appRows(const std::string& table) {
        return ReadAppDbValue(*AppDatabaseOf(*context, nullptr), "SELECT COUNT(*) FROM [zelk_default_dbalias]." + table,
                              {})
            .toInt32();
    }

    // Call this once the step has listed the source's tables: at(0) needs a match for each name.
    void selectTables(DlgCopyDB1& step, const QStringList& names) {
        auto& list = findWidget<QListWidget>(step, "STableLst");
        for (const QString& name : names) list.findItems(name, Qt::MatchExactly).at(0)->setSelected(true);
    }
};

TEST_F(WizardStepsTest, StepOneRefusesIncompleteChoices) {
    DlgCopyDB1 step(*context, frame.get());
    grabWindow(step, "step1");
    EXPECT_EQ(comboItems(findWidget<QComboBox>(step, "DAliasCmb")), QStringList({"src", "tgt"}));
    // With "SRC" in the box, the fourth case below shows that source and target are compared
    // without regard to case.
    findWidget<QComboBox>(step, "DAliasCmb").addItem("SRC");  // an alias written in other letters
    struct Case {
        const char* target;
        const char* source;
        const char* message;
    };
    // The cases share one open window, so each sets both boxes anew and leaves nothing of the case
    // before.
    for (const Case& c :
         {Case{"", "src", "Target Alias is missing."}, Case{"tgt", "", "Source Alias is missing."},
          Case{"src", "src", "Copy to oneself is not allowed."}, Case{"SRC", "src", "Copy to oneself is not allowed."},
          Case{"tgt", "src", "Source Table is not selected."}}) {
        auto& target = findWidget<QComboBox>(step, "DAliasCmb");
        // No item has an empty text, so findText("") gives -1 and the box is left without a
        // choice, which is the missing alias of the first case.
        target.setCurrentIndex(target.findText(c.target));
        if (*c.source)
            pick(step, "SAliasCmb", c.source);
        else
            findWidget<QComboBox>(step, "SAliasCmb").setCurrentIndex(-1);
        ui->expectMessage(c.message);
        click(step, "NextCmd");
        EXPECT_EQ(step.GetInfo("next").toString(), "no") << c.message;
    }
    // The keys of GetInfo are case-sensitive: "next" has an answer, "Next" gives an empty value.
    EXPECT_TRUE(step.GetInfo("Next").isEmpty());
    EXPECT_EQ(step.GetInfo("copy index").toString(), "yes");
    findWidget<QRadioButton>(step, "noDataOpt").setChecked(true);
    EXPECT_EQ(step.GetInfo("copy data").toString(), "no");
    click(step, "CancelCmd");
    // Cancelling answers "no" just as a refused Next does, offers no further window and leaves the
    // plan without tables.
    EXPECT_EQ(step.GetInfo("next").toString(), "no");
    EXPECT_EQ(step.GetNextDlg(), nullptr);
    EXPECT_EQ(CopyJob().CopyTables.Count(), 0);
}

TEST_F(WizardStepsTest, StepOnePlansTheReadableTablesAndGoesOn) {
    // Gone has to exist while the step lists the source's tables, or it could not be selected
    // below.
    makeSqliteDatabase(sourceFile, {"CREATE TABLE Gone (x INTEGER)"});
    DlgCopyDB1 step(*context, frame.get());
    pick(step, "DAliasCmb", "tgt");
    pick(step, "SAliasCmb", "src");
    selectTables(step, {"Album", "Gone", "Track"});
    makeSqliteDatabase(sourceFile, {"DROP TABLE Gone"});  // listed, then gone: it cannot be read
    findWidget<QRadioButton>(step, "NoIndexOpt").setChecked(true);
    ui->expectMessageContaining("\r\nThis source table will be removed from copy list.");
    click(step, "NextCmd");
    EXPECT_EQ(step.GetInfo("next").toString(), "yes");
    // The source tables still count all three chosen names, Gone included, while the plan keeps
    // just the two that could be read.
    EXPECT_EQ(step.GetInfo("source tables").object<automation::Collection>()->count(), 3u);
    EXPECT_EQ(planTables(), (std::vector<std::string>{"Album", "Track"}));
    EXPECT_FALSE(CopyJob().CopyTables.Item(automation::Variant("Album"))->copyIndex);
    // The next window is handed out once: a second call gives null, so the caller keeps this
    // pointer and unloads the window itself.
    DlgCopyDB2* step2 = step.GetNextDlg();
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(step.GetNextDlg(), nullptr);
    Unload(*step2);

    // every chosen table failing: one message each, then the empty list
    DlgCopyDB1 again(*context, frame.get());
    pick(again, "DAliasCmb", "tgt");
    pick(again, "SAliasCmb", "src");
    selectTables(again, {"Album"});
    makeSqliteDatabase(sourceFile, {"DROP TABLE Album"});
    // A fresh plan drops Album and Track of the first half; with them still in it the list would
    // not be empty after Album fails.
    InitCopyDB("1");
    // The alias was picked in the window before the plan was replaced, so the new plan is given
    // its source here.
    CopyJob().SetSrcDbAlias(context->tableCache(), *engineRunner, "src");
    ui->expectMessageContaining("This source table will be removed from copy list.");
    ui->expectMessage("Copy list is empty.");
    click(again, "NextCmd");
    EXPECT_EQ(again.GetInfo("next").toString(), "no");
}

TEST_F(WizardStepsTest, StepThreeChecksTheLogAndAppendsEachRun) {
    // The plan is built directly, so the target alias that step 1 would have supplied is set by
    // hand as well.
    planWhole({"Album"});
    CopyJob().tgtAlias = "tgt";
    DlgCopyDB3 step(*context, frame.get());
    grabWindow(step, "step3");
    // A name of blanks alone counts as missing.
    type(step, "LogFileTxt", "   ");
    ui->expectMessage("Log file name is missng");
    click(step, "Execute");

    const std::string log = home + "/copy.log";
    // The temporary stream is closed at the end of this statement, so the older log is complete on
    // disk before Execute looks for it.
    std::ofstream(log) << "an older run\n";
    type(step, "LogFileTxt", QString::fromStdString(log));
    ui->expectQuestion(log + " exists already . Is it ok to overwrite this file?", ui::Answer::Cancel);
    click(step, "Execute");
    EXPECT_TRUE(step.ProgressTxt().toPlainText().isEmpty());
    // Asks the target's own catalogue, since selecting from Album would fail while the table does
    // not exist.
    EXPECT_EQ(engine->SQLReadOne("select count(*) from [tgt].sqlite_master where name = 'Album'").toInt32(), 0);

    ui->expectQuestion(log + " exists already . Is it ok to overwrite this file?", ui::Answer::Ok);
    click(step, "Execute");
    // Pending events are handled first, so that lines still queued for the box are in the text
    // that is read.
    QApplication::processEvents();
    const QString first = step.ProgressTxt().toPlainText();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(engine->SQLReadOne("select count(*) from [tgt].Album").toInt32(), copy_source::kAlbums);
    ui->expectQuestion(log + " exists already . Is it ok to overwrite this file?", ui::Answer::Ok);
    click(step, "Execute");  // the table is there already: the run says so below the first run's lines
    QApplication::processEvents();
    const QString both = step.ProgressTxt().toPlainText();
    // The second run must keep the first run's text as its beginning and add to it; clearing the
    // box would fail here.
    EXPECT_TRUE(both.startsWith(first));
    EXPECT_GT(both.size(), first.size());
    grabWindow(step, "step3-after-runs");

    // the log in the user's editor
    RecordingProgram editor;
    {
        // The variable has to be set when the click starts the editor, and the wait below keeps it
        // set until the program has reported its arguments.
        ScopedEnvironment visual("VISUAL", editor.path());
        click(step, "ReadLogCmd");
        EXPECT_EQ(editor.waitForArguments(), QStringList({QString::fromStdString(log)}));
    }

    ui->expectMessage("Job name is missing.");
    click(step, "saveCmd");
    type(step, "jobNameTxt", " album job ");
    click(step, "saveCmd");
    // One row for the job and one for its single table; the refused save without a name has added
    // none.
    EXPECT_EQ(appRows("COPY_DB"), 1);
    EXPECT_EQ(appRows("COPY_TABLE"), 1);
}

TEST_F(WizardStepsTest, PickerListsTheUsersCopyJobs) {
    {
        DlgGetCopyDBJob picker(*context, frame.get());
        ui->expectMessage("No Job to edit.");
        // Without a stored job Init tells the user and returns false, so callers must check it
        // before showing the picker.
        EXPECT_FALSE(picker.Init("1"));
    }
    planWhole({"Album"});
    // Saving the same plan under two names stores two jobs, which gives the picker a list to show.
    CopyJob().Save(AppDatabaseOf(*context, nullptr), context->userInterface(), "first");
    CopyJob().Save(AppDatabaseOf(*context, nullptr), context->userInterface(), "second");
    DlgGetCopyDBJob picker(*context, frame.get());
    ASSERT_TRUE(picker.Init("1"));
    grabWindow(picker, "copy-job-picker");
    EXPECT_EQ(comboItems(picker.ObjectCmb()), QStringList({"first", "second"}));
    picker.ObjectCmb().setEditText("  ");
    click(picker, "OkCmd");
    EXPECT_FALSE(picker.ok);
    // Blanks around the name are cut off: " second " selects "second", whereas blanks alone were
    // refused above.
    picker.ObjectCmb().setEditText(" second ");
    click(picker, "OkCmd");
    EXPECT_TRUE(picker.ok);
    EXPECT_EQ(picker.SelectedItem, "second");
    // Leaving by Exit clears the choice, even one that OK had already accepted.
    click(picker, "ExitCmd");
    EXPECT_EQ(picker.SelectedItem, "");
}

// A run that takes a while shows its progress in the step alone (its box, and its panel for
// the native library's transfers), with no progress window over them: Run gives way to Cancel, the step's other
// controls wait, and Cancel ends the run after the table in progress.
TEST_F(WizardStepsTest, StepThreeShowsALongRunAloneAndItsCancelEndsIt) {
    engine->AddDbAlias("big", makeSqliteFile("big.db", copy_source::bigTableStatements()));
    CopyDatabase& plan = CopyJob();
    copy_source::planFiveCopiesOfBig(*engineRunner, plan);
    // With a delay of one millisecond, this run is long enough to count as one that shows
    // progress.
    context->engineCall().setProgressDelay(std::chrono::milliseconds(1));
    DlgCopyDB3 step(*context, frame.get());
    step.show();
    type(step, "LogFileTxt", QString::fromStdString(home + "/big.log"));
    bool looked = false;
    // The checks run inside the run itself: the box changes while the click on Execute below has
    // not yet returned. The captured locals outlive that click.
    QObject::connect(&step.ProgressTxt(), &QPlainTextEdit::textChanged, &step, [&] {
        // well into the run: the second table begun
        if (looked || !step.ProgressTxt().toPlainText().contains("Copy2")) return;
        // Set before anything else, since later lines call this slot again and Cancel must be
        // clicked just once.
        looked = true;
        // Names are collected instead of counted, so that a failure prints which windows were
        // open.
        std::vector<std::string> progressWindows;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window != &step && window->objectName() == "EngineProgress")
                progressWindows.push_back(window->objectName().toStdString());
        EXPECT_EQ(progressWindows, std::vector<std::string>{});
        EXPECT_FALSE(findWidget<QPushButton>(step, "Execute").isVisible());
        EXPECT_FALSE(findWidget<QPushButton>(step, "ExitCmd").isEnabled());
        EXPECT_FALSE(findWidget<QLineEdit>(step, "LogFileTxt").isEnabled());
        click(step, "CancelRunCmd");
    });
    ui->expectMessage(kOperationCancelledText);
    click(step, "Execute");
    // Without this, a slot that never got as far as its checks would let the test pass.
    EXPECT_TRUE(looked);
    EXPECT_TRUE(step.ProgressTxt().toPlainText().contains(kOperationCancelledText));
    // Cancel came while Copy2 was in progress, so the run ended before the last of the five tables
    // was created.
    EXPECT_EQ(engine->SQLReadOne("select count(*) from [tgt].sqlite_master where name = 'Copy5'").toInt32(), 0);
    EXPECT_TRUE(findWidget<QPushButton>(step, "Execute").isVisible());
    EXPECT_FALSE(findWidget<QPushButton>(step, "CancelRunCmd").isVisible());
    EXPECT_TRUE(findWidget<QPushButton>(step, "ExitCmd").isEnabled());
    grabWindow(step, "step3-after-cancel");
}

}  // namespace

namespace {

TEST_F(WizardStepsTest, FlowStopsWithoutAPlan) {
    // Armed for the whole test: it closes step 3 should either flow open it, and the last line
    // checks that neither did.
    WhenShown step3("DlgCopyDB3", [](QWidget& window) { window.close(); });
    {
        // step 1 cancelled: nothing further
        WhenShown step1("DlgCopyDB1", [](QWidget& window) { click(window, "CancelCmd"); });
        trigger("copyDB");
        EXPECT_TRUE(step1.fired());
    }
    {
        // a job that is not stored opens empty; Next ends with the message and no step 3
        WhenShown step2("DlgCopyDB2", [](QWidget& window) { click(window, "p3_nextCmd"); });
        ui->expectMessage("Copy list is empty.");
        // No job has this name, so step 2 starts with an empty plan and its Next has nothing to go
        // on with.
        EditCopyDbJob(*context, "never saved");
        EXPECT_TRUE(step2.fired());
    }
    EXPECT_FALSE(step3.fired());
}

}  // namespace
