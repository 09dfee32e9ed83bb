// The data-management job editor on a fresh application database: what each Data Service item
// opens, saving and loading jobs through the window's buttons, the refusals of a save, and the
// table-text splitting.

#include "job_windows_fixture.h"

#include "core/jobs/job_store.h"
#include "jobs/data_trans_fields.h"

#include "common/store/app_db_statements.h"
#include "common/testing/when_shown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

class DlgDataTransTest : public JobWindowsFixture {
protected:
    static QLineEdit& box(QWidget& window, const char* name) { return findWidget<QLineEdit>(window, name); }
    static QCheckBox& check(QWidget& window, const char* name) { return findWidget<QCheckBox>(window, name); }
    static void press(QWidget& window, const char* name) {
        QTest::mouseClick(&findWidget<QPushButton>(window, name), Qt::LeftButton);
    }

    // Fills the three entries a save asks for and leaves type, filters, ticks and description as
    // they are, so a test can set those before or after.
    static void define(DlgDataTrans& window, const QString& name, const QString& source, const QString& target) {
        box(window, "JobNameTxt").setText(name);
        box(window, "TxtStable").setText(source);
        box(window, "TxtDtable").setText(target);
    }

    // Reads the row from the application database for user "1" with a new JobStore on each call,
    // so it shows what a save wrote and not what the window still holds.
    std::optional<DataTransJob> stored(const std::string& name) {
        return JobStore(AppDatabaseOf(*context, nullptr), "1").readDataTransJob(name);
    }

    // Load: the picker shown, the job chosen and OK pressed.
    void loadThroughPicker(DlgDataTrans& window, const QString& name) {
        // The answer is set up before LoadCmd is pressed, because the picker appears during that
        // press. The name is captured by reference, which is sound as the function runs before
        // this method returns. The check at the end fails if no picker came.
        WhenShown answer("DlgGetJobItem", [&](QWidget& picker) {
            findWidget<QComboBox>(picker, "ObjectCmb").setCurrentText(name);
            clickButton(picker, "OkCmd");
        });
        press(window, "LoadCmd");
        EXPECT_TRUE(answer.fired());
    }
};

TEST_F(DlgDataTransTest, EachDataServiceItemOpensAnEditorOfItsType) {
    struct Case {
        const char* item;
        const char* jobType;
        bool shown[3];  // ExtraCheck, UnlikeCheck, LikeCheck
        bool checked[3];
        const char* captions[3];
    };
    // Two items open the same transfer editor, and two open one without a type, which shows all
    // three boxes unticked. The captions are compared letter by letter with what the window
    // writes.
    const Case cases[] = {
        {"mnuDataComp", "COMPARE_DATA", {false, false, false}, {}, {}},
        {"mnuDataCopy",
         "TRANSFER_DATA",
         {true, true, false},
         {true, true, false},
         {"Transfer Extra", "Transfer Unlike", "Trasfer Like"}},
        {"data_srv",
         "TRANSFER_DATA",
         {true, true, false},
         {true, true, false},
         {"Transfer Extra", "Transfer Unlike", "Trasfer Like"}},
        {"mnuDataMove", "RELOCATE_DATA", {false, false, false}, {}, {}},
        {"mnuDeleteDiff",
         "DELETE_DATA",
         {true, true, true},
         {false, false, true},
         {"Delete Extra", "Delete Unlike", "Delete Like"}},
        {"mnuDeleteRepeat",
         "",
         {true, true, true},
         {false, false, false},
         {"Trasfer Extra", "Trasfer Unlike", "Trasfer Like"}},
        {"mnuNewDataTrans",
         "",
         {true, true, true},
         {false, false, false},
         {"Trasfer Extra", "Trasfer Unlike", "Trasfer Like"}},
    };
    // The menu item is not offered to the user, yet the loop below triggers it like the others and
    // gets an editor.
    EXPECT_FALSE(main->findChild<QAction*>("mnuDeleteRepeat")->isVisible());
    // The editors of earlier rounds stay open, so each item has to bring up a window with the next
    // number.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        trigger(c.item);
        DlgDataTrans& window = editorWindow(++number);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), "Data Management ");
        EXPECT_EQ(findWidget<QComboBox>(window, "JobTypeCmb").currentText(), c.jobType);
        const char* boxes[] = {"ExtraCheck", "UnlikeCheck", "LikeCheck"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(boxes[i]);
            EXPECT_EQ(check(window, boxes[i]).isVisibleTo(&window), c.shown[i]);
            // Tick and caption are compared for visible boxes only. The third caption of the
            // transfer cases is therefore not looked at, and the cases without boxes can leave
            // these lists empty.
            if (!c.shown[i]) continue;
            EXPECT_EQ(check(window, boxes[i]).isChecked(), c.checked[i]);
            EXPECT_EQ(check(window, boxes[i]).text(), c.captions[i]);
        }
        EXPECT_TRUE(findWidget<QGroupBox>(window, "Frame1").isVisibleTo(&window));
        EXPECT_FALSE(findWidget<QGroupBox>(window, "Frame2").isVisibleTo(&window));
        EXPECT_EQ(findWidget<QPushButton>(window, "RunCmd").text(), "Execute");
        for (const char* hidden : {"ExchangeCmd", "ClearCmd", "ViewLogCmd"})
            EXPECT_FALSE(findWidget<QPushButton>(window, hidden).isVisibleTo(&window)) << hidden;
        EXPECT_TRUE(check(window, "EditorOn").isChecked());
        // The column editor has to belong to the window opened last, so its host is checked anew
        // in every round.
        EXPECT_EQ(columnEditor().host(), &window);
        EXPECT_TRUE(columnEditor().isVisible());
    }
}

TEST_F(DlgDataTransTest, SaveInsertsUpdatesAndAsksBeforeANewName) {
    DlgDataTrans& window = openEditor("", "TRANSFER_DATA");
    // Blanks are put around the name, the target text and the column list on purpose: "Move",
    // "[B].T" and "*id, name" are what has to reach the store.
    define(window, " Move ", "[A].S(*id, name)", " [B].T( *id, name ) ");
    box(window, "TxtSFilter").setText(" name <> 'it''s' ");
    findWidget<QPlainTextEdit>(window, "DescTxt").setPlainText("  nightly ");
    // The type ticks Extra and Unlike at the start. This click takes Unlike away, which leaves
    // action code 1 for Extra alone.
    check(window, "UnlikeCheck").click();
    press(window, "SaveCmd");
    std::optional<DataTransJob> job = stored("Move");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->jobType, "TRANSFER_DATA");
    EXPECT_EQ(job->actionCode, 1);
    EXPECT_EQ(job->sourceTable, "[A].S");
    EXPECT_EQ(job->sourceFields, "*id, name");
    EXPECT_EQ(job->sourceFilter, "name <> 'it''s'");
    EXPECT_EQ(job->targetTable, "[B].T");
    EXPECT_EQ(job->targetFields, "*id, name");
    // The target filter was left empty and is stored as Null, not as an empty text.
    EXPECT_TRUE(job->nulls.targetFilter);
    EXPECT_EQ(job->description, "nightly");

    // the window holds the job it saved: the next save updates it, read back from the store
    EXPECT_EQ(window.openedJobName(), "Move");
    findWidget<QPlainTextEdit>(window, "DescTxt").setPlainText("weekly");
    // Emptying a filter that was stored before has to write Null over it; leaving the column out
    // of the update would keep the old condition.
    box(window, "TxtSFilter").clear();
    press(window, "SaveCmd");
    EXPECT_EQ(stored("Move")->description, "weekly");
    EXPECT_TRUE(stored("Move")->nulls.sourceFilter);
    EXPECT_EQ(JobStore(AppDatabaseOf(*context, nullptr), "1").jobNames(), std::vector<std::string>({"Move"}));
    // The filter is put back so that the window opened next has one to load.
    box(window, "TxtSFilter").setText(" name <> 'it''s' ");
    press(window, "SaveCmd");

    DlgDataTrans& loaded = openEditor("Move");
    EXPECT_EQ(box(loaded, "JobNameTxt").text(), "Move");
    // Table and fields are stored apart and joined again for the box: "[A].S" and "*id, name"
    // become "[A].S(*id, name)".
    EXPECT_EQ(box(loaded, "TxtStable").text(), "[A].S(*id, name)");
    EXPECT_EQ(box(loaded, "TxtSFilter").text(), "name <> 'it''s'");
    // The stored code 1 wins over the defaults of the type, which would have ticked Unlike too.
    EXPECT_TRUE(check(loaded, "ExtraCheck").isChecked());
    EXPECT_FALSE(check(loaded, "UnlikeCheck").isChecked());

    // a name changed in letter case only updates the row, which keeps its name
    box(loaded, "JobNameTxt").setText("MOVE");
    box(loaded, "TxtDFilter").setText("id > 1");
    press(loaded, "SaveCmd");
    EXPECT_EQ(stored("Move")->targetFilter, "id > 1");
    EXPECT_EQ(JobStore(AppDatabaseOf(*context, nullptr), "1").jobNames(), std::vector<std::string>({"Move"}));

    box(loaded, "JobNameTxt").setText("Copy");
    // With No the save is dropped, and the window still holds "Move". That is why the next press
    // asks the same question again.
    ui->expectQuestion("Job name has been changed. Save it as a new job?", ui::Answer::No);
    press(loaded, "SaveCmd");
    EXPECT_FALSE(stored("Copy"));
    ui->expectQuestion("Job name has been changed. Save it as a new job?", ui::Answer::Yes);
    press(loaded, "SaveCmd");
    EXPECT_TRUE(stored("Copy"));
    // "Move" keeps its own filter when the new job is written, so Yes inserts a row and does not
    // rename the old one.
    EXPECT_EQ(stored("Move")->targetFilter, "id > 1");
    // the window now holds the new job: the next save updates "Copy" and leaves "Move"
    EXPECT_EQ(loaded.openedJobName(), "Copy");
    box(loaded, "TxtDFilter").setText("id > 2");
    press(loaded, "SaveCmd");
    EXPECT_EQ(stored("Copy")->targetFilter, "id > 2");
    EXPECT_EQ(stored("Move")->targetFilter, "id > 1");
}

TEST_F(DlgDataTransTest, AQuerySourceIsStoredAsTypedAndLoadedBack) {
    DlgDataTrans& window = openEditor("", "DELETE_DATA");
    define(window, "Del", "", "[B].T(*id)");
    check(window, "ExtraCheck").click();  // with LikeCheck, ticked by the type
    check(window, "QueryOption").click();
    // The blanks at both ends and the line break are there to show that a query is stored
    // untouched, unlike names, tables and filters, which are trimmed.
    const QString query = "  SELECT id FROM [A].S\n  WHERE id > 2  ";
    findWidget<QPlainTextEdit>(window, "TextQuery").setPlainText(query);
    press(window, "SaveCmd");
    std::optional<DataTransJob> job = stored("Del");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->actionCode, 24);
    // A query job has no source table. The fixed word SOURCE_BY_QUERY takes the place of the
    // table, and the query itself goes into the column for the fields; loading relies on that word
    // to bring back the query option.
    EXPECT_EQ(job->sourceTable, "SOURCE_BY_QUERY");
    EXPECT_EQ(job->sourceFields, query.toStdString());

    DlgDataTrans& other = openEditor();
    // A leftover in the filter box, which the load of a job without a source filter further down
    // has to clear.
    box(other, "TxtSFilter").setText("kept");
    loadThroughPicker(other, "Del");
    EXPECT_TRUE(check(other, "QueryOption").isChecked());
    auto& textQuery = findWidget<QPlainTextEdit>(other, "TextQuery");
    EXPECT_TRUE(textQuery.isVisibleTo(&other));
    EXPECT_EQ(textQuery.toPlainText(), query);
    // The query box takes the room of the table entries: it reaches from the top of the source box
    // to the bottom of the source filter, and the source box is hidden meanwhile.
    EXPECT_EQ(textQuery.geometry().top(), box(other, "TxtStable").geometry().top());
    EXPECT_EQ(textQuery.geometry().bottom(), box(other, "TxtSFilter").geometry().bottom());
    EXPECT_FALSE(box(other, "TxtStable").isVisibleTo(&other));
    EXPECT_EQ(other.openedJobName(), "Del");

    // a table-source job takes the query option away again; its Null filter empties the box
    JobStore(AppDatabaseOf(*context, nullptr), "1")
        .insertDataTransJob({"Tab", "COMPARE_DATA", 0, "[A].S", "*id", "", "[B].T", "*id", "", ""});
    loadThroughPicker(other, "Tab");
    EXPECT_FALSE(check(other, "QueryOption").isChecked());
    EXPECT_TRUE(box(other, "TxtStable").isVisibleTo(&other));
    EXPECT_EQ(box(other, "TxtStable").text(), "[A].S(*id)");
    EXPECT_EQ(box(other, "TxtSFilter").text(), "");
    EXPECT_EQ(findWidget<QPlainTextEdit>(other, "TextQuery").toPlainText(), "");
    // The job just loaded is a comparison, and that type has no use for the three boxes.
    EXPECT_FALSE(check(other, "ExtraCheck").isVisibleTo(&other));
}

// Jobs loaded one after the other into one window: each shows every field of its own, an
// empty one as an empty box, so that neither Execute nor Save takes anything of the job before.
TEST_F(DlgDataTransTest, EachLoadedJobShowsItsOwnFieldsAndSavesNoFilterItHasNot) {
    JobStore jobs(AppDatabaseOf(*context, nullptr), "1");
    // Code 2 on a transfer means Unlike alone, and the job fills both filters and the description,
    // so that anything left behind by it would show in the jobs loaded after it.
    jobs.insertDataTransJob(
        {"A", "TRANSFER_DATA", 2, "[A].S", "*id, name", "id > 1", "[B].T", "*id, name", "name <> ''", "with filters"});
    jobs.insertDataTransJob({"B", "COMPARE_DATA", 0, "[A].S2", "*id", "", "[B].T2", "*id", "", ""});
    const char* query = "SELECT id FROM [A].S";
    jobs.insertDataTransJob({"Q", "DELETE_DATA", 16, "SOURCE_BY_QUERY", query, "", "[B].T", "*id", "", ""});
    // The type is written in small letters, which the list does not match, so the window has to
    // treat the job as one without a type.
    jobs.insertDataTransJob({"odd", "transfer_data", 1, "[A].S3", "*id", "", "[B].T3", "*id", "", ""});
    struct Shown {
        const char* job;
        const char* jobType;
        const char* source;
        const char* sourceFilter;
        const char* query;
        const char* target;
        const char* targetFilter;
        const char* description;
        bool checks[3];  // ExtraCheck, UnlikeCheck, LikeCheck
        bool shown[3];
    };
    const Shown a{"A",          "TRANSFER_DATA", "[A].S(*id, name)",   "id > 1",           "", "[B].T(*id, name)",
                  "name <> ''", "with filters",  {false, true, false}, {true, true, false}};
    const Shown b{"B", "COMPARE_DATA", "[A].S2(*id)", "", "", "[B].T2(*id)", "", "", {}, {false, false, false}};
    const Shown q{"Q", "DELETE_DATA", "", "", query, "[B].T(*id)", "", "", {false, false, true}, {true, true, true}};
    // a type the list does not hold: no type shown, the boxes as without one
    const Shown odd{"odd", "", "[A].S3(*id)", "", "", "[B].T3(*id)", "", "", {false, false, false}, {true, true, true}};
    // The order matters: B after A must lose the filters and the description, A after Q must lose
    // the query, and A after another type must get its boxes back. B comes last because the window
    // is saved in that state.
    const Shown loads[] = {a, b, q, a, odd, b};
    DlgDataTrans& window = openEditor();
    for (const Shown& c : loads) {
        SCOPED_TRACE(c.job);
        loadThroughPicker(window, c.job);
        EXPECT_EQ(findWidget<QComboBox>(window, "JobTypeCmb").currentText(), c.jobType);
        EXPECT_EQ(box(window, "JobNameTxt").text(), c.job);
        EXPECT_EQ(box(window, "TxtStable").text(), c.source);
        EXPECT_EQ(box(window, "TxtSFilter").text(), c.sourceFilter);
        EXPECT_EQ(findWidget<QPlainTextEdit>(window, "TextQuery").toPlainText(), c.query);
        // The query option has to be ticked exactly for the job that has a query, here Q, and
        // taken away again by the next load.
        EXPECT_EQ(check(window, "QueryOption").isChecked(), std::string(c.query) != "");
        EXPECT_EQ(box(window, "TxtDtable").text(), c.target);
        EXPECT_EQ(box(window, "TxtDFilter").text(), c.targetFilter);
        EXPECT_EQ(findWidget<QPlainTextEdit>(window, "DescTxt").toPlainText(), c.description);
        const char* boxes[] = {"ExtraCheck", "UnlikeCheck", "LikeCheck"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(check(window, boxes[i]).isVisibleTo(&window), c.shown[i]) << boxes[i];
            // A hidden box is not compared, since the user cannot see what it holds.
            if (c.shown[i]) {
                EXPECT_EQ(check(window, boxes[i]).isChecked(), c.checks[i]) << boxes[i];
            }
        }
    }
    // Leaves a picture of the window in the test folder for a person to look at; no check depends
    // on it.
    window.grab().save(QString::fromStdString(testDir() + "/data-trans-loaded.png"));
    // B's save stores no filter and no description of A's
    press(window, "SaveCmd");
    const std::optional<DataTransJob> saved = stored("B");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->nulls.sourceFilter);
    EXPECT_TRUE(saved->nulls.targetFilter);
    EXPECT_TRUE(saved->nulls.description);
    EXPECT_EQ(saved->sourceTable, "[A].S2");
    // The save went to the job loaded last: "A", loaded twice before it, still has its filter.
    EXPECT_EQ(stored("A")->sourceFilter, "id > 1");
}

TEST_F(DlgDataTransTest, AStoredCodeSetsTheBoxesAndANullCodeLeavesTheTypesDefaults) {
    // Written by SQL so that ACTION_CODE can be Null in the first row. The second row differs from
    // it only in name and code, so any difference between the two windows comes from the code.
    WriteAppDb(
        *AppDatabaseOf(*context, nullptr),
        "INSERT INTO [zelk_default_dbalias].DATA_TRANS_JOB (USER_ID, JOB_NAME, JOB_TYPE, ACTION_CODE, SOURCE_TABLE, "
        "SOURCE_FIELDS, TARGET_TABLE, TARGET_FIELDS) VALUES (1, 'no code', 'TRANSFER_DATA', NULL, '[A].S', 'id', "
        "'[B].T', 'id'), (1, 'code 2', 'TRANSFER_DATA', 2, '[A].S', 'id', '[B].T', 'id')",
        {});
    DlgDataTrans& defaults = openEditor("no code");
    // A Null code says nothing about the boxes, so both ticks that TRANSFER_DATA gives by itself
    // remain. Code 2 in the other job takes Extra away and keeps Unlike.
    EXPECT_TRUE(check(defaults, "ExtraCheck").isChecked());
    EXPECT_TRUE(check(defaults, "UnlikeCheck").isChecked());
    DlgDataTrans& coded = openEditor("code 2");
    EXPECT_FALSE(check(coded, "ExtraCheck").isChecked());
    EXPECT_TRUE(check(coded, "UnlikeCheck").isChecked());
}

TEST_F(DlgDataTransTest, ExchangeSwapsTheTablesAndKeepsTheFilters) {
    DlgDataTrans& window = openEditor();
    define(window, "x", "[A].S(*id)", "[B].T(*id)");
    box(window, "TxtSFilter").setText("a = 1");
    // Two presses go to the execution page and back. ExchangeCmd is hidden in a new editor and can
    // be pressed only after that.
    press(window, "SwitchCmd");
    press(window, "SwitchCmd");
    ASSERT_TRUE(findWidget<QPushButton>(window, "ExchangeCmd").isVisibleTo(&window));
    press(window, "ExchangeCmd");
    EXPECT_EQ(box(window, "TxtStable").text(), "[B].T(*id)");
    EXPECT_EQ(box(window, "TxtDtable").text(), "[A].S(*id)");
    // The filter stays on the source side and is not carried along with its table: after the
    // exchange "a = 1" stands beside [B].T.
    EXPECT_EQ(box(window, "TxtSFilter").text(), "a = 1");
    press(window, "ExchangeCmd");
    EXPECT_EQ(box(window, "TxtStable").text(), "[A].S(*id)");
    EXPECT_EQ(box(window, "TxtDtable").text(), "[B].T(*id)");
}

TEST(SplitTableTextTest, TableAndColumnsOrTheFirstError) {
    struct Case {
        const char* text;
        const char* table;
        const char* fields;
        const char* error;
    };
    // An empty pair of brackets is a valid text with no fields, and it is left to the save to
    // refuse it. The closing bracket has to be the last character after trimming, so "[A].T(ID) on
    // x" is refused like "[A].T(ID", with the same message as a text that has no bracket at all.
    const Case cases[] = {
        {" [A].T( *ID, NAME ) ", "[A].T", "*ID, NAME", ""},
        {"[A].T()", "[A].T", "", ""},
        {"   ", "", "", "Empty entry."},
        {"[A].T", "", "", "Missing '('."},
        {"(ID)", "", "", "Missig table name."},
        {"[A].T(", "", "", "Missig fields."},
        {"[A].T(ID", "", "", "Missing '('."},
        {"[A].T(ID) on x", "", "", "Missing '('."},
    };
    for (const Case& c : cases) {
        const TableText split = SplitTableText(c.text);
        EXPECT_EQ(split.error, c.error) << c.text;
        // Table and fields have a meaning only without an error, so they are not compared for the
        // refused texts.
        if (split.error.empty()) {
            EXPECT_EQ(split.table, c.table) << c.text;
            EXPECT_EQ(split.fields, c.fields) << c.text;
        }
    }
}

TEST_F(DlgDataTransTest, ASaveIsRefusedWithItsReason) {
    // A batch job takes the name, which shows that both kinds of job share one set of names.
    JobStore(AppDatabaseOf(*context, nullptr), "1").insertBatchJob("taken", "RUN x");
    struct Case {
        const char* name;
        const char* source;
        const char* target;
        const char* message;
    };
    // Every case has one thing wrong and the rest in order, so the message is tied to that entry.
    // "(  )" gets through the splitting with empty fields and is then refused by the save with a
    // message that tells source from target.
    const Case cases[] = {
        {"  ", "[A].S(id)", "[B].T(id)", "Job name is missing"},
        {"j", "", "[B].T(id)", "Empty entry."},
        {"j", "[A].S", "[B].T(id)", "Missing '('."},
        {"j", "[A].S(id)", "(id)", "Missig table name."},
        {"j", "[A].S(", "[B].T(id)", "Missig fields."},
        {"j", "[A].S(id", "[B].T(id)", "Missing '('."},
        {"j", "[A].S(  )", "[B].T(id)", "Missing soource fields."},
        {"j", "[A].S(id)", "[B].T( )", "Missing target fields."},
        {"taken", "[A].S(id)", "[B].T(id)", "This job name is used already. Job name must be unique."},
    };
    DlgDataTrans& window = openEditor("", "COMPARE_DATA");
    for (const Case& c : cases) {
        define(window, c.name, c.source, c.target);
        ui->expectMessage(c.message);
        press(window, "SaveCmd");
    }
    // After nine refused saves the store still holds nothing but the batch job.
    EXPECT_EQ(JobStore(AppDatabaseOf(*context, nullptr), "1").jobNames(), std::vector<std::string>({"taken"}));
}

TEST_F(DlgDataTransTest, AnUnregisteredUserIsToldAndCannotSave) {
    // The user id is emptied before the editor opens, because the notice comes up while it is
    // opening.
    context->setUserId("");
    ui->expectQuestion(kRegistrationNotice, ui::Answer::Yes);
    WhenShown addUser("DlgAddUser", [](QWidget& dialog) { clickButton(dialog, "CancelButton"); });
    DlgDataTrans& window = openEditor("saved job", "TRANSFER_DATA");
    EXPECT_TRUE(addUser.fired());
    // The window was asked to open "saved job", but without a user it holds no job, and cancelling
    // the dialog leaves the user id empty.
    EXPECT_EQ(window.openedJobName(), "");
    EXPECT_EQ(window.userId(), "");
    define(window, "mine", "[A].S(id)", "[B].T(id)");
    // Without a user id the save ends in the same message as a name already in use, although no
    // job "mine" was stored in this test.
    ui->expectMessage("This job name is used already. Job name must be unique.");
    press(window, "SaveCmd");
    press(window, "LoadCmd");  // nothing for such a user
}

}  // namespace
