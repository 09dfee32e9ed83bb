// The job pickers on a fresh application database with jobs of several kinds, driven through
// their widgets.

#include "jobs/job_pickers.h"

#include "core/jobs/job_store.h"

#include "common/framework/form_conventions.h"
#include "common/store/app_db_statements.h"
#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "ado/connection.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::clickButton;
using tarnwick::testing::findWidget;

namespace {

// The fixture makes the program context use the connection of the engine's own application alias,
// so jobs saved through JobStore are the ones the pickers list. A picker is created by load and
// filled by Init, which returns false after a message when there is nothing to choose from. The
// tests then type or pick a name, click a button, and judge the outcome by ok, SelectedItem and
// SelectedTable or by counting rows. Messages have to be announced to ui before the step that
// raises them.
class JobPickersTest : public tarnwick::testing::ProgramFixture {
protected:
    // The base SetUp comes first, because the engine and the context used here are provided by it.
    void SetUp() override {
        ProgramFixture::SetUp();
        context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
    }

    // One job of each kind for user 1, and a job of user 2.
    void saveJobs() {
        JobStore store(AppDatabaseOf(*context, nullptr), "1");
        // The quotes in this name and the brackets in "check [x]" must come through the statements
        // unchanged, both when a job is saved and when it is looked up.
        store.insertDataTransJob({"Move 'A'", "TRANSFER_DATA", 1, "[a].s", "*id", "", "[b].t", "*id", "", ""});
        store.insertBatchJob("nightly", "RUN x");
        store.insertValidationJob({0, "check [x]", "VALIDATION", "t", "id"});
        // Rules belong to a job id, so the job is inserted first and its id is then found by name.
        store.replaceValidationRules(*store.validationJobId("check [x]"), {{"a > 0", "a"}});
        store.insertDataTransJob({"compare", "COMPARE_DATA", 0, "[a].s", "*id", "", "[b].t", "*id", "", ""});
        JobStore(AppDatabaseOf(*context, nullptr), "2").insertBatchJob("theirs", "RUN y");
    }

    // The statement must yield a single number, as SELECT COUNT(*) does.
    std::int32_t count(const std::string& statement) {
        return ReadAppDbValue(*AppDatabaseOf(*context, nullptr), statement, {}).toInt32();
    }

    // The dialog gets owner as its parent, so Qt deletes it together with owner. Tests can
    // therefore call load inside an expression and never delete the result.
    template <typename Dialog>
    Dialog& load() {
        return *new Dialog(*context, &owner);
    }

    // As a member of the derived class it is destroyed, along with its dialogs, before the members
    // of ProgramFixture.
    QWidget owner;
};

TEST_F(JobPickersTest, EditListsEveryKindAndLoadOnlyDataJobs) {
    saveJobs();
    DlgGetJobItem& edit = load<DlgGetJobItem>();
    ASSERT_TRUE(edit.Init("1", JobTypeFilter::all()));
    EXPECT_EQ(edit.windowTitle(), "Edit Job");
    EXPECT_EQ(findWidget<QLabel>(edit, "ObjectLbl").text(), "choose Job to edit");
    // Data jobs come first, then validation, then batch. "compare" stands before "Move 'A'",
    // although both the order of saving and plain byte order would put Move first. The job of user
    // 2 is absent.
    EXPECT_EQ(tarnwick::testing::comboItems(edit.ObjectCmb()),
              QStringList({"compare", "Move 'A'", "check [x]", "nightly"}));
    // Init only fills the dialog; it does not count as an open form yet.
    EXPECT_FALSE(context->openForms().Exists("DlgGetJobItem"));

    DlgGetJobItem& loadJob = load<DlgGetJobItem>();
    // The same class serves for loading: the type filter changes the title and the label as well
    // as the list.
    ASSERT_TRUE(loadJob.Init("1", DataJobTypes()));
    EXPECT_EQ(loadJob.windowTitle(), "Load Job");
    EXPECT_EQ(findWidget<QLabel>(loadJob, "ObjectLbl").text(), "choose Job to load");
    EXPECT_EQ(tarnwick::testing::comboItems(loadJob.ObjectCmb()), QStringList({"compare", "Move 'A'"}));

    // picked, then OK in a modal show
    tarnwick::testing::WhenShown answer("DlgGetJobItem", [&](QWidget& dialog) {
        // Index 2 is the third entry, "check [x]", a validation job, hence VALIDATION_JOB as the
        // table below.
        edit.ObjectCmb().setCurrentIndex(2);
        clickButton(dialog, "OkCmd");
    });
    // exec blocks until the callback clicks OK, so the callback has to be registered before it.
    edit.exec();
    EXPECT_TRUE(answer.fired());
    EXPECT_TRUE(edit.ok);
    EXPECT_EQ(edit.SelectedItem, "check [x]");
    EXPECT_EQ(edit.SelectedTable, "VALIDATION_JOB");
}

TEST_F(JobPickersTest, ATypedNameFindsItsTableInAnyCase) {
    saveJobs();
    DlgGetJobItem& dialog = load<DlgGetJobItem>();
    ASSERT_TRUE(dialog.Init("1", JobTypeFilter::all()));
    dialog.show();
    // The spaces around the name are trimmed and its case is ignored in the search. SelectedItem
    // keeps the case as typed, "move 'a'", not the stored "Move 'A'".
    dialog.ObjectCmb().setEditText("  move 'a' ");
    clickButton(dialog, "OkCmd");
    EXPECT_TRUE(dialog.ok);
    EXPECT_EQ(dialog.SelectedItem, "move 'a'");
    EXPECT_EQ(dialog.SelectedTable, "DATA_TRANS_JOB");
    EXPECT_FALSE(dialog.isVisible());

    // a name that is not listed: told, and the dialog stays open for another choice
    dialog.show();
    // This job exists, but for user 2, so it is not among the names Init read for user 1.
    dialog.ObjectCmb().setEditText("theirs");
    ui->expectMessage("There is no job named theirs.");
    clickButton(dialog, "OkCmd");
    ui->verify();
    EXPECT_TRUE(dialog.isVisible());
    // The earlier OK had set ok to true; a refused name must set it back.
    EXPECT_FALSE(dialog.ok);

    // an empty box is no choice, as Cancel is not
    dialog.ObjectCmb().setEditText("   ");
    clickButton(dialog, "OkCmd");
    EXPECT_FALSE(dialog.ok);
    EXPECT_EQ(dialog.SelectedTable, "");
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    // A listed name is typed, yet leaving through ExitCmd takes no choice from it.
    dialog.ObjectCmb().setEditText("nightly");
    clickButton(dialog, "ExitCmd");
    EXPECT_FALSE(dialog.ok);
    EXPECT_EQ(dialog.SelectedItem, "");
}

TEST_F(JobPickersTest, TwoDeletionsInOneDialogRemoveBothJobsAndTheirRules) {
    saveJobs();
    // The task refers to a job that is deleted below, so the count at the end can tell whether
    // tasks go with their jobs.
    JobStore(AppDatabaseOf(*context, nullptr), "1").insertTask("check [x]", "c.log", "WAITING", 46000);
    DlgDeleteJob& dialog = load<DlgDeleteJob>();
    ASSERT_TRUE(dialog.Init("1"));
    EXPECT_EQ(dialog.windowTitle(), "Delete Job");
    EXPECT_EQ(findWidget<QLabel>(dialog, "ObjectLbl").text(), "choose Job to deleted");
    EXPECT_EQ(findWidget<QPushButton>(dialog, "DeleteCmd").text(), "Delete");
    EXPECT_EQ(findWidget<QPushButton>(dialog, "ExitCmd").text(), "Exit");
    dialog.show();

    // Index 2 is "check [x]", the one job that has a rule.
    dialog.ObjectCmb().setCurrentIndex(2);
    clickButton(dialog, "DeleteCmd");
    // The second deletion works on the list as the first one left it, and finds the job after
    // trimming and without regard to case.
    dialog.ObjectCmb().setEditText(" NIGHTLY ");
    clickButton(dialog, "DeleteCmd");
    EXPECT_EQ(tarnwick::testing::comboItems(dialog.ObjectCmb()), QStringList({"compare", "Move 'A'"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(count("SELECT COUNT(*) FROM [zelk_default_dbalias].VALIDATION_JOB"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [zelk_default_dbalias].VALIDATION_RULE"), 0);
    // Counting by user shows that only the job of user 1 went and that the other user's remained.
    EXPECT_EQ(count("SELECT COUNT(*) FROM [zelk_default_dbalias].BATCH_JOB WHERE USER_ID = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [zelk_default_dbalias].BATCH_JOB WHERE USER_ID = 2"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [zelk_default_dbalias].TASK"), 1);  // tasks stay

    // a name not listed (another user's) deletes nothing
    dialog.ObjectCmb().setEditText("theirs");
    ui->expectMessage("There is no job named theirs.");
    clickButton(dialog, "DeleteCmd");
    ui->verify();
    // The row of user 2 is still there, so the refusal came before anything was deleted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM [zelk_default_dbalias].BATCH_JOB WHERE USER_ID = 2"), 1);
    clickButton(dialog, "ExitCmd");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(JobPickersTest, AnEmptyStoreAnUnregisteredUserAndASharedNameShowNoPicker) {
    // The store is still empty here, so Init has nothing to list and returns false after the
    // message.
    ui->expectMessage("No Job to edit.");
    EXPECT_FALSE(load<DlgGetJobItem>().Init("1", JobTypeFilter::all()));
    // The wording says "edit" even with the data job filter, whose dialog otherwise speaks of
    // loading.
    ui->expectMessage("No Job to edit.");
    EXPECT_FALSE(load<DlgGetJobItem>().Init("1", DataJobTypes()));
    ui->expectMessage("No Job to delete.");
    EXPECT_FALSE(load<DlgDeleteJob>().Init("1"));

    // Jobs are saved now, so the refusals that follow come from the empty user id and not from an
    // empty store.
    saveJobs();
    ui->expectMessage("Jobs and tasks are kept only for a registered user.");
    EXPECT_FALSE(load<DlgGetJobItem>().Init("", JobTypeFilter::all()));
    ui->expectMessage("Jobs and tasks are kept only for a registered user.");
    DlgDeleteJob& unregistered = load<DlgDeleteJob>();
    EXPECT_FALSE(unregistered.Init(""));
    EXPECT_EQ(unregistered.ObjectCmb().count(), 0);

    // two jobs of different kinds under one name
    JobStore(AppDatabaseOf(*context, nullptr), "1").insertBatchJob("COMPARE", "RUN z");
    // "COMPARE" and the data job "compare" differ only in case. Names are matched without regard
    // to case, so the two collide, and Init reports it and returns false instead of offering an
    // ambiguous name.
    ui->expectMessageContaining("key");
    DlgGetJobItem& shared = load<DlgGetJobItem>();
    EXPECT_FALSE(shared.Init("1", JobTypeFilter::all()));
    ui->verify();
}

}  // namespace
