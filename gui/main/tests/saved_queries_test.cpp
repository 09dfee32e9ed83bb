/*
 * Drives saving, loading and deleting of a user's named statements through the real dialogs, then
 * checks the QUERY table. The helpers save and load arm a handler for a dialog, make the call that
 * opens it, and confirm that it appeared. What was stored is read back by SQL, so a test does not
 * depend on the load path to judge a save. The user id held in the context decides whose rows
 * count, and tests change it midway to act as someone else.
 */
#include "form_main_fixture.h"

#include "main/saved_queries.h"

#include "common/store/app_db_statements.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "ado/connection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

class SavedQueriesTest : public FormMainFixture {
protected:
    void SetUp() override {
        FormMainFixture::SetUp();
        context->setUserId("1");
    }

    // Save Query from the box, the name typed and OK pressed; then, when the dialog is still
    // open (a refused name), each further name in turn.
    void save(QPlainTextEdit& box, const std::vector<QString>& names) {
        // The handler is armed before the call because the dialog comes and goes while doSaveQuery
        // runs.
        WhenShown dialog("DlgGetObjName", [&](QWidget& window) {
            for (const QString& name : names) {
                auto& text = findWidget<QLineEdit>(window, "NameTxt");
                // keyClicks types into whatever the box holds, so a refused name left there would
                // run together with the next one.
                text.clear();
                QTest::keyClicks(&text, name);
                clickButton(window, "OkCmd");
                // A hidden window means the name was accepted. Nothing here closes the dialog
                // otherwise, so the last name given should be an acceptable one.
                if (window.isHidden()) break;
            }
        });
        main->doSaveQuery(box);
        EXPECT_TRUE(dialog.fired());
    }

    void load(QPlainTextEdit& box, const QString& name) {
        WhenShown dialog("DlgGetItem", [&](QWidget& window) {
            auto& names = findWidget<QComboBox>(window, "ObjectCmb");
            listed = comboItems(names);
            // findText gives -1 for a name that is not listed, which clears the selection before
            // OK is pressed.
            names.setCurrentIndex(names.findText(name));
            clickButton(window, "OkCmd");
        });
        main->doLoadQuery(box);
        EXPECT_TRUE(dialog.fired());
    }

    // The id goes into the SQL unquoted, so it must be a number. There is no ORDER BY, so the
    // answer is only definite while that user has a single row.
    std::string storedName(const std::string& userId) {
        return ReadAppDbValue(*AppDatabaseOf(*context, nullptr), "SELECT QUERY_NAME FROM QUERY WHERE USER_ID=" + userId,
                              {})
            .toString();
    }

    std::int32_t savedCount() {
        return ReadAppDbValue(*AppDatabaseOf(*context, nullptr), "SELECT COUNT(*) FROM QUERY", {}).toInt32();
    }

    QStringList listed;
};

TEST_F(SavedQueriesTest, AStatementWithApostrophesAndLineBreaksComesBackExactlyUnderItsTrimmedName) {
    main->txtQuery().setPlainText("select 'it''s', \"Key\"\nfrom [db1].t -- \\ ? ;\n\twhere a = 'x';\n\n");
    // The expected text is read from the box, not taken from the literal, so that both sides of
    // the comparison have passed through the same kind of widget.
    const QString statement = main->txtQuery().toPlainText();
    save(main->txtQuery(), {"  it's  "});
    EXPECT_EQ(storedName("1"), "it's");

    QPlainTextEdit otherWindowsBox;  // a database window's query box
    load(otherWindowsBox, "it's");
    EXPECT_EQ(listed, QStringList({"it's"}));
    EXPECT_EQ(otherWindowsBox.toPlainText(), statement);
}

TEST_F(SavedQueriesTest, ANameTheUserHasInAnyCaseIsRefusedAnotherUserMayTakeIt) {
    main->txtQuery().setPlainText("select 1");
    save(main->txtQuery(), {"Nightly"});
    ui->expectMessage("NIGHTLY is already used. Choose again.");
    // NIGHTLY is refused and leaves the dialog open, then "Nightly 2" is accepted, so two rows
    // exist and not three.
    save(main->txtQuery(), {"NIGHTLY", "Nightly 2"});
    EXPECT_EQ(savedCount(), 2);

    context->setUserId("2");
    save(main->txtQuery(), {"Nightly"});
    EXPECT_EQ(storedName("2"), "Nightly");
}

TEST_F(SavedQueriesTest, WithoutSavedStatementsLoadAndDeleteSayThereIsNone) {
    main->txtQuery().setPlainText("kept");
    ui->expectMessage("No Query");
    // Called directly, because the load helper would fail when no dialog appears.
    main->doLoadQuery(main->txtQuery());
    EXPECT_EQ(main->txtQuery().toPlainText(), "kept");
    ui->expectMessage("No Query to delete.");
    main->savedQueries().doDeleteQuery();
}

TEST_F(SavedQueriesTest, TwoDeletionsInOneVisitRemoveBothRowsAndNames) {
    for (const char* name : {"a", "b", "c"}) {
        main->txtQuery().setPlainText(name);
        save(main->txtQuery(), {name});
    }
    QStringList left;
    WhenShown dialog("DlgDelete", [&](QWidget& window) {
        auto& names = findWidget<QComboBox>(window, "ObjectCmb");
        for (const char* name : {"a", "c"}) {
            // The index is looked up afresh for each name, since a deletion shifts the rest: with
            // a, b, c listed in that order, c moves from 2 to 1.
            names.setCurrentIndex(names.findText(name));
            clickButton(window, "DeleteCmd");
        }
        left = comboItems(names);
        clickButton(window, "ExitCmd");
    });
    main->savedQueries().doDeleteQuery();
    EXPECT_EQ(left, QStringList({"b"}));
    EXPECT_EQ(storedName("1"), "b");
    EXPECT_EQ(savedCount(), 1);
}

TEST_F(SavedQueriesTest, JobNameIsNewAnswersForTheRegisteredUsersJobs) {
    context->appDbConnection()->execute("INSERT INTO BATCH_JOB (USER_ID, JOB_NAME) VALUES (1, 'O''Brien')");
    EXPECT_FALSE(main->JobNameIsNew("O'Brien", "JOB"));
    EXPECT_FALSE(main->JobNameIsNew("o'brien", "JOB"));
    EXPECT_TRUE(main->JobNameIsNew("other", "JOB"));
    context->setUserId("2");
    EXPECT_TRUE(main->JobNameIsNew("O'Brien", "JOB"));
}

TEST_F(SavedQueriesTest, AUserWhoIsNotRegisteredCanNeitherSaveLoadNorDelete) {
    context->setUserId("");
    main->doSaveQuery(main->txtQuery());
    main->doLoadQuery(main->txtQuery());
    main->savedQueries().doDeleteQuery();
    // False does not mean that the name is taken here, as this test adds no job; without a user no
    // name is reported as new.
    EXPECT_FALSE(main->JobNameIsNew("anything", "JOB"));
    EXPECT_EQ(savedCount(), 0);
}

}  // namespace
