// The validation job editor on a fresh application database: the numbered windows, the rule
// lists and their refusals, the two views, saving and loading through the buttons, and runs on
// PostgreSQL with their lines in the result box and the log.

#include "common/store/app_db_statements.h"
#include "job_windows_fixture.h"

#include "core/jobs/job_store.h"
#include "jobs/dlg_validation.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "test_services.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Works the editors through their own widgets, found by object name, and reads saved rules
// straight from the database, so that a test does not rely on the window to report what it saved.
class DlgValidationTest : public JobWindowsFixture {
protected:
    // Finds an editor by its number among the open forms. A missing form throws with its name, and
    // a form of another class throws std::bad_cast, so a test never goes on with a null window.
    DlgValidation& window(int number) {
        QWidget* form = context->openForms().Item("DlgValidation" + std::to_string(number));
        if (!form) throw WidgetNotFound("no DlgValidation" + std::to_string(number));
        return dynamic_cast<DlgValidation&>(*form);
    }
    // Opens an editor, empty unless a job name is given, and returns it. It trusts opened to equal
    // the last number given out, so a test that opens editors by another way must set the count
    // itself.
    DlgValidation& openEditor(const std::string& jobName = {}) {
        OpenValidationJob(*context, jobName);
        return window(++opened);
    }

    static QLineEdit& box(QWidget& w, const char* name) { return findWidget<QLineEdit>(w, name); }
    static QListWidget& list(QWidget& w, const char* name) { return findWidget<QListWidget>(w, name); }
    static QCheckBox& check(QWidget& w, const char* name) { return findWidget<QCheckBox>(w, name); }
    static QPlainTextEdit& result(QWidget& w) { return findWidget<QPlainTextEdit>(w, "ResultTxt"); }
    static void press(QWidget& w, const char* name) {
        QTest::mouseClick(&findWidget<QPushButton>(w, name), Qt::LeftButton);
    }
    // Clicks near the left edge at half height, where the check mark is. The middle of a wide box
    // may be blank space, where a click changes nothing.
    static void tick(QCheckBox& option) {
        QTest::mouseClick(&option, Qt::LeftButton, {}, QPoint(6, option.height() / 2));
    }

    // Fills the boxes and presses nothing; the values are read when a later button needs them.
    static void define(QWidget& w, const QString& table, const QString& keys) {
        box(w, "TableTxt").setText(table);
        box(w, "KFieldTxt").setText(keys);
    }
    // Goes through the button, so the checks of AddRuleCmd apply, and a refusal needs its expected
    // message set beforehand.
    static void addRule(QWidget& w, const QString& rule, const QString& message) {
        box(w, "RuleTxt").setText(rule);
        box(w, "MessageTxt").setText(message);
        press(w, "AddRuleCmd");
    }

    // Reads the rules of a job in the order of their numbers, as number, rule and message. The
    // join goes over JOB_ID because the rule table is keyed by the job's id and not by its name.
    std::vector<std::array<std::string, 3>> storedRules(const std::string& name) {
        std::vector<std::array<std::string, 3>> rows;
        std::shared_ptr<ado::Recordset> r = engine->SQLRead(
            "SELECT R.RULE_NO, R.RULE, R.ERROR_MESSAGE FROM [zelk_default_dbalias].VALIDATION_RULE R, "
            "[zelk_default_dbalias].VALIDATION_JOB J WHERE R.JOB_ID = J.JOB_ID AND J.JOB_NAME = '" +
            name + "' ORDER BY R.RULE_NO");
        // The explicit std::size_t{0} keeps the zero an index, since a bare 0 in C++ can also
        // stand for a null pointer.
        for (; !r->eof(); r->moveNext())
            rows.push_back({r->fields().item(std::size_t{0}).value().toString(), r->fields().item(1).value().toString(),
                            r->fields().item(2).value().toString()});
        r->close();
        return rows;
    }
};

TEST_F(DlgValidationTest, EditorsRegisterUnderTheirNumbersAndStartInTheRuleView) {
    trigger("mnuValidation");
    trigger("validation");
    DlgValidation& first = window(1);
    DlgValidation& second = window(2);
    // Menu item and toolbar button opened these two without openEditor, so the count is set by
    // hand; a later openEditor would then ask for number 3.
    opened = 2;
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(first.windowTitle(), "Validation (Rule Defining)");
    EXPECT_EQ(findWidget<QGroupBox>(first, "ResultFrame").title(), "Validation Rules");
    // isVisibleTo asks about the widget's own state within the window, so the answer does not
    // depend on whether the window itself is on the screen.
    EXPECT_FALSE(check(first, "UserFunOption").isVisibleTo(&first));
    EXPECT_FALSE(result(first).isVisibleTo(&first));
    EXPECT_FALSE(findWidget<QPushButton>(first, "DeleteCmd").isEnabled());
    press(first, "ExitCmd");
    // The closed window goes by a deferred delete, which has to be delivered by hand because no
    // event loop runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(context->openForms().Exists("DlgValidation1"));
    EXPECT_TRUE(context->openForms().Exists("DlgValidation2"));
    // Closing the first editor does not renumber the second.
    EXPECT_EQ(&window(2), &second);
}

TEST_F(DlgValidationTest, RulesAreRefusedOrKeptInStepWithTheirMessages) {
    DlgValidation& w = openEditor();
    struct Refused {
        const char* table;
        const char* keys;
        const char* rule;
        const char* message;
        const char* says;
    };
    // One rule is kept first: it gives the last case something to repeat, and it is the one entry
    // each list must still have after every refusal.
    define(w, "[A].people", "ID");
    addRule(w, "AGE >= 0", "negative age");
    // A blank in any of the four boxes is refused. The last case shows how rules are compared,
    // without outer blanks and without regard to letter case: "  age >= 0 " counts as "AGE >= 0".
    const Refused cases[] = {
        {"[A].people", "ID", "   ", "m", "Blank entries are not allowed"},
        {"[A].people", " ", "Len(NAME) > 0", "m", "Blank entries are not allowed"},
        {"", "ID", "Len(NAME) > 0", "m", "Blank entries are not allowed"},
        {"[A].people", "ID", "Len(NAME) > 0", "  ", "Blank entries are not allowed"},
        {"[A].people", "ID", "  age >= 0 ", "m", "Rule is already in list."},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.rule);
        define(w, c.table, c.keys);
        ui->expectMessage(c.says);
        addRule(w, c.rule, c.message);
        // Both lists are counted, because a rule and its message belong together by their position
        // alone. One entry too many in either would shift the rest.
        EXPECT_EQ(list(w, "RuleLst").count(), 1);
        EXPECT_EQ(list(w, "ErrorLst").count(), 1);
    }
    define(w, "[A].people", "ID");
    // The outer blanks are dropped from the rule and the message before they are listed.
    addRule(w, " Len(NAME) > 0 ", " empty name ");
    EXPECT_EQ(listItems(list(w, "RuleLst")), QStringList({"AGE >= 0", "Len(NAME) > 0"}));
    EXPECT_EQ(listItems(list(w, "ErrorLst")), QStringList({"negative age", "empty name"}));
    EXPECT_EQ(box(w, "RuleTxt").text(), "");

    // with the user-function option a rule needs no message and keeps a blank
    check(w, "UserFunOption").setVisible(true);
    // The option starts out hidden in a new editor and was shown by hand just above, so that the
    // click can reach it.
    tick(check(w, "UserFunOption"));
    EXPECT_FALSE(box(w, "MessageTxt").isEnabled());
    EXPECT_FALSE(list(w, "ErrorLst").isEnabled());
    addRule(w, "Unique(NAME)", "");
    // A single blank takes the place of the missing message, so the third message still stands
    // beside the third rule.
    EXPECT_EQ(list(w, "ErrorLst").item(2)->text(), " ");
    tick(check(w, "UserFunOption"));
    EXPECT_TRUE(box(w, "MessageTxt").isEnabled());

    // A click on a rule brings both halves into the boxes and enables DeleteCmd; the edit below
    // then replaces both at that same position.
    clickEntry(list(w, "RuleLst"), 1);
    EXPECT_TRUE(findWidget<QPushButton>(w, "DeleteCmd").isEnabled());
    EXPECT_EQ(box(w, "RuleTxt").text(), "Len(NAME) > 0");
    EXPECT_EQ(box(w, "MessageTxt").text(), "empty name");
    box(w, "RuleTxt").setText("Len(NAME) > 1");
    box(w, "MessageTxt").setText("short name");
    press(w, "EditCmd");
    EXPECT_EQ(list(w, "RuleLst").item(1)->text(), "Len(NAME) > 1");
    EXPECT_EQ(list(w, "ErrorLst").item(1)->text(), "short name");
    // The middle entry goes from both lists, and the blank message moves up together with its
    // rule.
    press(w, "DeleteCmd");
    EXPECT_EQ(listItems(list(w, "RuleLst")), QStringList({"AGE >= 0", "Unique(NAME)"}));
    EXPECT_EQ(listItems(list(w, "ErrorLst")), QStringList({"negative age", " "}));
    EXPECT_EQ(box(w, "RuleTxt").text(), "");

    QListWidget& rules = list(w, "RuleLst");
    // A double click takes out the rule and its message without DeleteCmd.
    doubleClickEntry(rules, 0);
    EXPECT_EQ(listItems(rules), QStringList({"Unique(NAME)"}));
    EXPECT_EQ(listItems(list(w, "ErrorLst")), QStringList({" "}));
    // The button goes off again although one rule is left in the list.
    EXPECT_FALSE(findWidget<QPushButton>(w, "DeleteCmd").isEnabled());
}

// JobNameTxt serves both views: it holds the job name beside the rules and the log file name
// beside the results. Each value must come back when its view does.
TEST_F(DlgValidationTest, TheExecutionViewHoldsTheLogNameInTheJobNameBox) {
    DlgValidation& w = openEditor();
    box(w, "JobNameTxt").setText("people check");
    // In the rule view DoCmd checks before it changes the view, first the table and the keys, then
    // whether there is a rule.
    ui->expectMessage("Blank entries are not allowed");
    press(w, "DoCmd");
    define(w, "[A].people", "ID");
    ui->expectMessage("No rule in rule list.");
    press(w, "DoCmd");
    EXPECT_EQ(w.windowTitle(), "Validation (Rule Defining)");

    addRule(w, "AGE >= 0", "negative age");
    // With everything filled in, this press changes the view and runs nothing; the next DoCmd is
    // the one that runs.
    press(w, "DoCmd");
    EXPECT_EQ(w.windowTitle(), "Validation (Execution)");
    EXPECT_EQ(findWidget<QGroupBox>(w, "ResultFrame").title(), "Validation Result");
    EXPECT_EQ(findWidget<QPushButton>(w, "SwitchCmd").text(), "Show Rules");
    EXPECT_EQ(findWidget<QPushButton>(w, "DoCmd").text(), "Run");
    EXPECT_EQ(findWidget<QLabel>(w, "Label7").text(), "Log File");
    EXPECT_TRUE(result(w).isVisibleTo(&w));
    for (const char* hidden : {"RuleTxt", "MessageTxt", "AddRuleCmd", "DeleteCmd", "EditCmd", "cmdNewRule", "LoadCmd",
                               "SaveCmd", "UserFunOption", "EditorOn", "ExprEditorOn"})
        EXPECT_FALSE(findWidget<QWidget>(w, hidden).isVisibleTo(&w)) << hidden;
    // The log name starts out empty: "people check" has been put away and is not taken over as a
    // file name.
    EXPECT_EQ(box(w, "JobNameTxt").text(), "");

    // Blanks alone count as no log name, and the run is refused before it starts.
    box(w, "JobNameTxt").setText("   ");
    ui->expectMessage("Log file name is blank");
    press(w, "DoCmd");
    box(w, "JobNameTxt").setText(QString::fromStdString(home + "/typed.log"));
    result(w).setPlainText("kept");
    // In the execution view ClearCmd empties the result box; the rules and the table are checked
    // to be cleared further down, in the other view.
    press(w, "ClearCmd");
    EXPECT_EQ(result(w).toPlainText(), "");
    press(w, "SwitchCmd");
    EXPECT_EQ(box(w, "JobNameTxt").text(), "people check");
    EXPECT_TRUE(check(w, "UserFunOption").isVisibleTo(&w));  // shown from the first return on
    press(w, "SwitchCmd");
    EXPECT_EQ(box(w, "JobNameTxt").text(), QString::fromStdString(home + "/typed.log"));
    // Typing a log name and changing views creates no file.
    EXPECT_FALSE(std::filesystem::exists(home + "/typed.log"));
    press(w, "SwitchCmd");
    // The same button, now in the rule view, empties the table and the rules but leaves the job
    // name.
    press(w, "ClearCmd");
    EXPECT_EQ(box(w, "TableTxt").text(), "");
    EXPECT_EQ(list(w, "RuleLst").count(), 0);
    EXPECT_EQ(box(w, "JobNameTxt").text(), "people check");
}

TEST_F(DlgValidationTest, SavedJobsLoadBackWithTheirTypeAndRules) {
    DlgValidation& w = openEditor();
    struct Missing {
        const char* name;
        const char* table;
        const char* keys;
        const char* says;
    };
    // Each case gets one entry further than the one before, which shows the order of the checks:
    // name, table, key fields. A name made of a blank counts as missing.
    for (const Missing& c :
         {Missing{" ", "[A].t", "ID", "Job name is missing"}, Missing{"j", "", "ID", "Table name is missing."},
          Missing{"j", "[A].t", "", "Key fields is missing."}}) {
        box(w, "JobNameTxt").setText(c.name);
        define(w, c.table, c.keys);
        ui->expectMessage(c.says);
        press(w, "SaveCmd");
    }
    box(w, "JobNameTxt").setText("Checks");
    define(w, "[A].people", "ID");
    // Set directly and not by a click, because the option is still hidden in an editor that has
    // not been to the execution view.
    check(w, "UserFunOption").setChecked(true);
    addRule(w, "MyCheck(AGE)", "");
    addRule(w, "Other(NAME)", "");
    press(w, "SaveCmd");
    // Read through a store of its own, so this is the saved row and not the state of the window.
    // The ticked option is what makes the type VALIDATION_UDF.
    EXPECT_EQ(JobStore(AppDatabaseOf(*context, nullptr), "1").readValidationJob("Checks")->jobType, "VALIDATION_UDF");
    // the window holds the job it saved: the second save updates it, rules and all
    box(w, "KFieldTxt").setText("ID, NAME");
    press(w, "SaveCmd");
    EXPECT_EQ(w.loadedJobName(), "Checks");
    EXPECT_EQ(JobStore(AppDatabaseOf(*context, nullptr), "1").readValidationJob("Checks")->keyFields, "ID, NAME");
    // Still two rules after two saves: the second save did not add them again.
    EXPECT_EQ(storedRules("Checks").size(), 2u);
    EXPECT_EQ(JobStore(AppDatabaseOf(*context, nullptr), "1").jobNames(), std::vector<std::string>({"Checks"}));

    // A second editor gets its contents from the database, so the option and the rules below have
    // made the whole trip.
    DlgValidation& loaded = openEditor("Checks");
    EXPECT_TRUE(check(loaded, "UserFunOption").isChecked());
    EXPECT_EQ(listItems(list(loaded, "RuleLst")), QStringList({"MyCheck(AGE)", "Other(NAME)"}));
    // a rename in letter case only updates the job and replaces its rules
    box(loaded, "JobNameTxt").setText("CHECKS");
    // With the option off the job is to be saved as plain VALIDATION, and the two rules added
    // below bring messages of their own.
    check(loaded, "UserFunOption").setChecked(false);
    doubleClickEntry(list(loaded, "RuleLst"), 0);
    addRule(loaded, "AGE >= 0", "negative \"age\"");
    addRule(loaded, "Len(NAME) > 0", "no name");
    press(loaded, "SaveCmd");
    const std::optional<ValidationJob> job =
        JobStore(AppDatabaseOf(*context, nullptr), "1").readValidationJob("Checks");
    // The name keeps the spelling it was first saved with, although the box said "CHECKS".
    EXPECT_EQ(job->jobName, "Checks");
    EXPECT_EQ(job->jobType, "VALIDATION");
    // "MyCheck(AGE)" was taken out, so the remaining rule moves from number 2 to 1 and the new
    // ones follow as 2 and 3. It keeps its blank message, and the quotes in the second message
    // come back unchanged.
    EXPECT_EQ(storedRules("Checks"), (std::vector<std::array<std::string, 3>>{{"1", "Other(NAME)", " "},
                                                                              {"2", "AGE >= 0", "negative \"age\""},
                                                                              {"3", "Len(NAME) > 0", "no name"}}));

    // Load replaces the lists instead of adding to them
    press(loaded, "LoadCmd");
    EXPECT_EQ(list(loaded, "RuleLst").count(), 3);
    EXPECT_FALSE(check(loaded, "UserFunOption").isChecked());
    box(loaded, "JobNameTxt").setText("  ");
    ui->expectMessage("Nothing to load.");
    press(loaded, "LoadCmd");
    box(loaded, "JobNameTxt").setText("nowhere");
    ui->expectMessage("Cannot load nowhere");
    press(loaded, "LoadCmd");
    // Neither of the two failed loads emptied the list.
    EXPECT_EQ(list(loaded, "RuleLst").count(), 3);

    // a changed name saves a new job after the question
    box(loaded, "JobNameTxt").setText("Copy");
    ui->expectQuestion("You have changed jobname. DO you want to save it as new job?", ui::Answer::No);
    press(loaded, "SaveCmd");
    EXPECT_FALSE(JobStore(AppDatabaseOf(*context, nullptr), "1").readValidationJob("Copy"));
    // The answer No left the window on its old job, so the same save asks the question again.
    ui->expectQuestion("You have changed jobname. DO you want to save it as new job?", ui::Answer::Yes);
    press(loaded, "SaveCmd");
    EXPECT_EQ(storedRules("Copy").size(), 3u);
    // and then holds "Copy": the next save updates it and leaves "Checks" as it was
    doubleClickEntry(list(loaded, "RuleLst"), 0);
    // No question is expected here, since the name in the box is now that of the job the window
    // holds.
    press(loaded, "SaveCmd");
    EXPECT_EQ(storedRules("Copy").size(), 2u);
    EXPECT_EQ(storedRules("Checks").size(), 3u);
}

TEST_F(DlgValidationTest, AnUnregisteredUserEditsAJobButCannotSaveIt) {
    context->setUserId("");
    // With no registered user the opening asks about registration first. Answered with No, the
    // editor still opens, but without the job it was asked for.
    ui->expectQuestion(kRegistrationNotice, ui::Answer::No);
    DlgValidation& w = openEditor("Checks");
    EXPECT_EQ(w.loadedJobName(), "");
    box(w, "JobNameTxt").setText("j");
    define(w, "[A].t", "ID");
    // The entries are good enough to get past the checks for missing ones, so the refusal comes
    // from the missing user.
    ui->expectMessage("You have to register to Zelk database before saving any job.");
    press(w, "SaveCmd");
    ui->expectMessage("Blank user id.");
    press(w, "LoadCmd");
}

// Adds tables on a server and an editor made ready to run against them.
class ValidationRunTest : public DlgValidationTest {
protected:
    // The people of the fixture: ten rows, of which 3, 6 and 9 break one rule each.
    void makePeople(ado::Connection& server, const std::string& table, bool clean) {
        // A table left by an earlier run would make the CREATE fail, so it is dropped first.
        server.execute("DROP TABLE IF EXISTS " + table);
        server.execute("CREATE TABLE " + table + " (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), AGE INTEGER)");
        for (int id = 1; id <= 10; ++id) {
            // The name carries its SQL quotes from the start, so the empty name below can be
            // written as two quotes.
            std::string name = "'person " + std::to_string(id) + "'";
            // Ages run from 21 to 30, so without the changes below none breaks the rule AGE >= 0.
            int age = 20 + id;
            if (!clean && id == 3) age = -1;
            if (!clean && id == 6) name = "''";
            // Repeats the name of row 2, so the unique rule has a pair to find: rows 2 and 9.
            if (!clean && id == 9) name = "'person 2'";
            server.execute("INSERT INTO " + table + " VALUES (" + std::to_string(id) + ", " + name + ", " +
                           std::to_string(age) + ")");
        }
    }

    // Returns an editor in the execution view with three rules, not yet run. The log name is typed
    // after DoCmd, because before it the same box holds the job name.
    DlgValidation& ready(const std::string& table, const std::string& log) {
        DlgValidation& w = openEditor();
        define(w, QString::fromStdString("[pg]." + table), "ID");
        addRule(w, "AGE >= 0", "negative age");
        addRule(w, "Len(NAME) > 0", "empty name");
        addRule(w, "Unique(NAME)", "repeated name");
        press(w, "DoCmd");
        box(w, "JobNameTxt").setText(QString::fromStdString(log));
        return w;
    }
};

TEST_F(ValidationRunTest, ARunOnPostgresReportsTheBadRowsAndAppendsTheNextRun) {
    TARNWICK_REQUIRE_SOURCE(postgres, Server::Postgres);
    // The alias has to be "pg", the name that ready puts before the table.
    const std::shared_ptr<ado::Connection> pg = addServerAlias("pg", postgres);
    const std::string bad = serverTableName("people");
    const std::string good = serverTableName("people_ok");
    makePeople(*pg, bad, false);
    makePeople(*pg, good, true);
    const std::string log = home + "/validation.log";

    DlgValidation& w = ready(bad, log);
    press(w, "DoCmd");
    const QString shown = result(w).toPlainText();
    // The repeated name is looked for without a row number; the test after this one checks which
    // rows are named.
    for (const char* line : {"Row(3): negative age", "Row(6): empty name", "repeated name"})
        EXPECT_TRUE(shown.contains(line)) << line << "\n" << shown.toStdString();
    EXPECT_FALSE(shown.contains("Row(1)")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Validation check is ok"));
    const std::string logged = fileContents(log);
    EXPECT_NE(logged.find("Row(3): negative age"), std::string::npos) << logged;
    // the window as the run leaves it (its size is fixed: the design size is its smallest)
    w.grab().save(QString::fromStdString(tarnwick::testing::makeTempFolder("validation_run") + "/after-run.png"));

    // A second editor on the clean table writes to the same log file as the first, which the last
    // check depends on.
    DlgValidation& clean = ready(good, log);
    press(clean, "DoCmd");
    EXPECT_TRUE(result(clean).toPlainText().endsWith("Validation check is ok\n") ||
                result(clean).toPlainText().endsWith("Validation check is ok"))
        << result(clean).toPlainText().toStdString();
    // The box was not cleared, so the second run adds its line below the first and the text is
    // there twice.
    press(clean, "DoCmd");
    EXPECT_EQ(result(clean).toPlainText().count("Validation check is ok"), 2);
    // The log behaves differently from the box: the failed rows of the first editor's run are no
    // longer in it.
    EXPECT_EQ(fileContents(log).find("Row(3)"), std::string::npos) << "the log starts empty at each run";
}

// Runs of one editor after one another, the box cleared before each: the box and the log hold
// exactly the run's own lines, after a run with more failures, one with fewer, and one that
// ended midway (rows 2 and 3 failed, then the empty name of row 6 has no number).
TEST_F(ValidationRunTest, EachRunShowsExactlyItsOwnLines) {
    TARNWICK_REQUIRE_SOURCE(postgres, Server::Postgres);
    const std::shared_ptr<ado::Connection> pg = addServerAlias("pg", postgres);
    const std::string bad = serverTableName("people");
    const std::string once = serverTableName("people_once");
    makePeople(*pg, bad, false);
    makePeople(*pg, once, true);
    // One bad value in a clean table, so this run has exactly one line and its whole text can be
    // compared.
    pg->execute("UPDATE " + once + " SET AGE = -7 WHERE ID = 7");
    const std::string log = home + "/again.log";
    // Splits at either kind of line end, so the box and the log, which ends its lines with \r\n,
    // can be compared with the same list. Sorting leaves the order in which the rules report out
    // of the comparison.
    const auto sortedLines = [](const QString& text) {
        QStringList lines = text.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    };
    // the empty name is a name of its own: empty, not repeated
    const QStringList badLines{"Row(2): repeated name", "Row(3): negative age", "Row(6): empty name",
                               "Row(9): repeated name"};

    DlgValidation& w = ready(bad, log);
    // Must start in the execution view, and ends there. ClearCmd comes before the change of view
    // because in the rule view the same button would empty the table and the rules.
    const auto runOn = [&](const std::string& table) {
        press(w, "ClearCmd");
        press(w, "SwitchCmd");
        box(w, "TableTxt").setText(QString::fromStdString("[pg]." + table));
        press(w, "SwitchCmd");
        box(w, "JobNameTxt").setText(QString::fromStdString(log));
        press(w, "DoCmd");
    };
    runOn(bad);
    // Three spoiled rows give four lines, because the repeated name is reported for both rows that
    // share it, 2 and 9.
    EXPECT_EQ(sortedLines(result(w).toPlainText()), badLines);
    EXPECT_EQ(sortedLines(QString::fromStdString(fileContents(log))), badLines);

    runOn(once);
    // The box holds the line without a line end, while the log closes it with \r\n.
    EXPECT_EQ(result(w).toPlainText(), "Row(7): negative age");
    EXPECT_EQ(fileContents(log), "Row(7): negative age\r\n");

    press(w, "SwitchCmd");
    // "person " has seven characters, so Mid from the eighth gives the number: "person 10" gives
    // 10, which is below 100. The empty name of row 6 gives an empty string, which CLng cannot
    // convert, and that ends the run.
    addRule(w, "CLng(Mid(NAME, 8)) < 100", "no number");
    press(w, "SwitchCmd");
    ui->expectMessageContaining("CLng: Type mismatch");
    runOn(bad);
    // The rows that failed before the error are not shown, nor are the lines of the run before it:
    // box and log are both empty.
    EXPECT_EQ(result(w).toPlainText(), "");
    EXPECT_EQ(fileContents(log), "");
    press(w, "SwitchCmd");
    // Index 3 is the rule added above, the fourth. The check of the count makes sure that the
    // three original rules are left for the last run.
    clickEntry(list(w, "RuleLst"), 3);
    press(w, "DeleteCmd");
    ASSERT_EQ(list(w, "RuleLst").count(), 3);
    press(w, "SwitchCmd");

    // The same table and rules as in the first run must give the same lines, so nothing of the
    // broken run has stayed behind.
    runOn(bad);
    EXPECT_EQ(sortedLines(result(w).toPlainText()), badLines);
    EXPECT_EQ(sortedLines(QString::fromStdString(fileContents(log))), badLines);
    w.grab().save(QString::fromStdString(tarnwick::testing::makeTempFolder("validation_again") + "/last-run.png"));
}

TEST_F(ValidationRunTest, AFailingRunShowsItsErrorAndLeavesTheEngineFree) {
    TARNWICK_REQUIRE_SOURCE(postgres, Server::Postgres);
    addServerAlias("pg", postgres);
    // No table is created under this name, so the run fails at the server, and the message is
    // recognised by the name in it.
    DlgValidation& w = ready(serverTableName("no_such_table"), home + "/failed.log");
    ui->expectMessageContaining("no_such_table");
    press(w, "DoCmd");
    // the box was let go: an engine line written now reaches no window
    std::string line = "after the run";
    engine->WriteProgressTextbox(line);
    EXPECT_FALSE(result(w).toPlainText().contains("after the run"));

    // A second failure from the same window, this time over an alias that was never added. It gets
    // its own message, so the first failure did not keep the engine from taking another run.
    box(w, "TableTxt").setText("[nowhere].people");
    ui->expectMessageContaining("nowhere");
    press(w, "DoCmd");
}

}  // namespace
