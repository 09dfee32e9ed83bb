/*
 * Drives the name dialog, the list picker and the delete dialog against a real application
 * database, with the expected messages scripted on ui. A test makes a dialog with load, hands Init
 * its captions and SQL text, shows it and clicks its buttons by name, then reads the outcome from
 * the dialog's public fields or from the database. SetUp binds the application database's
 * connection and adds the rows that the tests count on. A message has to be expected before the
 * Init or click that raises it.
 */
#include "common/dialogs/dlg_delete.h"
#include "common/dialogs/dlg_get_item.h"
#include "common/dialogs/dlg_get_obj_name.h"

#include "common/framework/form_conventions.h"
#include "common/store/app_db_statements.h"
#include "common/testing/program_fixture.h"
#include "common/testing/widget_finder.h"

#include "ado/connection.h"
#include "zelk/engine_errors.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::findWidget;

namespace {

// The text stops at the equals sign because the dialog supplies the name itself; the name O'Brien
// passes through it without breaking the statement.
constexpr const char* kCountQuery =
    "SELECT COUNT(*) FROM [zelk_default_dbalias].QUERY WHERE USER_ID=1 AND QUERY_NAME =";
// The ordering makes list positions predictable, so a test can choose q2 by index 1.
constexpr const char* kListQuery = "SELECT QUERY_NAME FROM [zelk_default_dbalias].QUERY WHERE USER_ID=1 ORDER BY 1";
// USER_ID=1 keeps a deletion to the rows of that one user, even when another user has a query of
// the same name.
constexpr const char* kDeleteQuery = "DELETE FROM [zelk_default_dbalias].QUERY WHERE USER_ID=1 AND QUERY_NAME=";

// The saved queries q1 and q2 of user 1 (and one of user 2) in the real application database.
class PickersTest : public tarnwick::testing::ProgramFixture {
protected:
    void SetUp() override {
        // The base set-up runs first because the next line already uses the context and engine.
        ProgramFixture::SetUp();
        context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
        // q3 belongs to user 2, so it must stay out of user 1's list and still be free as a new
        // name for user 1.
        for (const char* row : {"(1, 'q1', 'select 1')", "(1, 'q2', 'select 2')", "(2, 'q3', 'select 3')"})
            context->appDbConnection()->execute(
                std::string("INSERT INTO QUERY (USER_ID, QUERY_NAME, QUERY_DEF) VALUES ") + row);
    }

    // Counts the name over all users, as the statement has no USER_ID condition; that is how a
    // test can see that q3 is still there.
    std::int32_t savedQueries(const std::string& name) {
        return ReadAppDbValue(*AppDatabaseOf(*context, nullptr), "SELECT COUNT(*) FROM QUERY WHERE QUERY_NAME = ?",
                              {automation::Variant(name)})
            .toInt32();
    }

    // The description that the statement's failure carries.
    std::string failureOf(const std::string& statement) {
        // The handler names no exception, so the description has to be fetched inside it, while
        // the error is still the current one.
        try {
            ReadAppDbValue(*AppDatabaseOf(*context, nullptr), statement, {automation::Variant("x")});
        } catch (...) {
            return zelk::CurrentErrorDescription();
        }
        // Reached only when the statement succeeded; the failure is recorded and the empty text
        // lets the test run on.
        ADD_FAILURE() << statement << " did not fail";
        return {};
    }

    template <typename Dialog>
    Dialog& load() {
        // The dialog is made on the heap and handed the fixture's owner widget; no test deletes it
        // directly.
        return *new Dialog(*context, &owner);
    }

    static void click(QWidget& dialog, const char* button) {
        QTest::mouseClick(&findWidget<QPushButton>(dialog, button), Qt::LeftButton);
    }

    // As a member of the derived fixture, it is destroyed before the members of the base fixture.
    QWidget owner;
};

TEST_F(PickersTest, ANewNameMustBeNeitherBlankNorInUse) {
    DlgGetObjName& dialog = load<DlgGetObjName>();
    EXPECT_TRUE(dialog.Init("Save Query", "Query Name", kCountQuery));
    EXPECT_EQ(dialog.windowTitle(), "Save Query");
    EXPECT_EQ(dialog.ObjectLbl().text(), "Query Name");
    dialog.show();
    struct Case {
        const char* typed;
        const char* message;  // none: accepted
    };
    // The cases share one dialog and run in order. " Q2 " clashes with q2, so the name is trimmed
    // and compared without regard to case, while the message keeps the typed capital. O'Brien has
    // to stay last, because objName is checked after the loop.
    for (const Case& c :
         {Case{"   ", "Empty name"}, Case{"q1", "q1 is already used. Choose again."},
          Case{" Q2 ", "Q2 is already used. Choose again."}, Case{"q3", nullptr}, Case{"O'Brien", nullptr}}) {
        SCOPED_TRACE(c.typed);
        // An accepted name hides the dialog, so it is shown again for the next case; resetting ok
        // makes sure its value comes from this click.
        dialog.show();
        dialog.ok = false;
        findWidget<QLineEdit>(dialog, "NameTxt").setText(c.typed);
        if (c.message) ui->expectMessage(c.message);
        click(dialog, "OkCmd");
        ui->verify();
        EXPECT_EQ(dialog.ok, c.message == nullptr);
        EXPECT_EQ(dialog.isVisible(), c.message != nullptr);
    }
    EXPECT_EQ(dialog.objName, "O'Brien");

    // a failing count shows its own description and keeps the dialog open
    dialog.Init("Save Query", "Query Name", "SELECT COUNT(*) FROM [zelk_default_dbalias].NOSUCH WHERE N =");
    dialog.show();
    // Runs the same failing statement directly, without the alias prefix and with a parameter
    // marker, to learn the expected text instead of fixing the database's wording here.
    ui->expectMessage(failureOf("SELECT COUNT(*) FROM NOSUCH WHERE N = ?"));
    click(dialog, "OkCmd");
    EXPECT_TRUE(dialog.isVisible());
    click(dialog, "ExitCmd");
    EXPECT_FALSE(dialog.ok);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PickersTest, AnItemIsChosenFromTheListAndEachPickerTakesTheNextNumber) {
    DlgGetItem& first = load<DlgGetItem>();
    DlgGetItem& second = load<DlgGetItem>();
    // Loading a picker registers it under its number and kind, before Init is called.
    EXPECT_EQ(context->openForms().Item("1DlgGetItem"), &first);
    EXPECT_EQ(context->openForms().Item("2DlgGetItem"), &second);

    ASSERT_TRUE(first.Init("Load Query", "choose query to load", kListQuery));
    EXPECT_EQ(first.SelectQuery, kListQuery);
    EXPECT_EQ(tarnwick::testing::comboItems(first.ObjectCmb()), QStringList({"q1", "q2"}));
    first.show();
    first.ObjectCmb().setCurrentIndex(1);
    click(first, "OkCmd");
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.SelectedItem, "q2");
    first.show();
    // A typed entry need not be in the list and keeps its blanks, unlike a name in the other two
    // dialogs.
    first.ObjectCmb().setEditText(" typed ");
    click(first, "OkCmd");
    EXPECT_EQ(first.SelectedItem, " typed ");
    first.show();
    // Leaving by ExitCmd also clears the text chosen by the previous OkCmd.
    click(first, "ExitCmd");
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.SelectedItem, "");

    // Only the unloaded picker's key goes; the second one keeps number 2 and is not renumbered.
    Unload(first);
    EXPECT_FALSE(context->openForms().Exists("1DlgGetItem"));
    EXPECT_EQ(context->openForms().Item("2DlgGetItem"), &second);
}

TEST_F(PickersTest, AnEmptyOrFailingListGivesFalse) {
    struct Case {
        const char* caption;
        const char* query;
        const char* message;  // none: no message
    };
    // The message drops the caption's first word when there are several: "View Task Result" gives
    // "No Task Result", "  Load   Query " gives "No Query", and the single word "Jobs" stays. A
    // failing query and a row holding only NULL give false without an expected message.
    for (const Case& c : {
             Case{"View Task Result", "SELECT JOB_NAME FROM [zelk_default_dbalias].JOB_RESULT WHERE USER_ID=1",
                  "No Task Result"},
             Case{"  Load   Query ", "SELECT QUERY_NAME FROM [zelk_default_dbalias].QUERY WHERE USER_ID=9", "No Query"},
             Case{"Jobs", "SELECT QUERY_NAME FROM [zelk_default_dbalias].QUERY WHERE USER_ID=9", "No Jobs"},
             Case{"Load Query", "SELECT QUERY_NAME FROM [zelk_default_dbalias].NOSUCH", nullptr},
             Case{"Load Query", "SELECT NULL FROM [zelk_default_dbalias].QUERY", nullptr},
         }) {
        SCOPED_TRACE(c.query);
        if (c.message) ui->expectMessage(c.message);
        DlgGetItem& dialog = load<DlgGetItem>();
        EXPECT_FALSE(dialog.Init(c.caption, "choose", c.query));
        ui->verify();
        Unload(dialog);
    }
    ui->expectMessage("No Query to delete.");
    EXPECT_FALSE(load<DlgDelete>().Init("Delete Query", "choose query to delete",
                                        "SELECT QUERY_NAME FROM [zelk_default_dbalias].QUERY WHERE USER_ID=9",
                                        kDeleteQuery));
}

TEST_F(PickersTest, DeletingNamesOneAfterAnother) {
    // The doubled quote stores O'Brien, which sorts ahead of q1 and so takes index 0.
    context->appDbConnection()->execute("INSERT INTO QUERY (USER_ID, QUERY_NAME) VALUES (1, 'O''Brien')");
    DlgDelete& dialog = load<DlgDelete>();
    ASSERT_TRUE(dialog.Init("Delete Query", "choose query to delete", kListQuery, kDeleteQuery));
    EXPECT_EQ(dialog.DeleteQuery, kDeleteQuery);
    // Unlike DlgGetItem, this dialog does not register itself among the open forms.
    EXPECT_FALSE(context->openForms().Exists("1DlgDelete"));
    dialog.show();
    QComboBox& list = dialog.ObjectCmb();
    EXPECT_EQ(tarnwick::testing::comboItems(list), QStringList({"O'Brien", "q1", "q2"}));

    list.setCurrentIndex(0);
    click(dialog, "DeleteCmd");
    EXPECT_EQ(savedQueries("O'Brien"), 0);
    EXPECT_EQ(tarnwick::testing::comboItems(list), QStringList({"q1", "q2"}));
    // The edit text is emptied after a deletion, so a second click cannot act on the same name
    // again.
    EXPECT_EQ(list.currentText(), "");
    EXPECT_TRUE(dialog.isVisible());

    // nothing chosen: nothing deleted
    click(dialog, "DeleteCmd");
    EXPECT_EQ(savedQueries("q1") + savedQueries("q2"), 2);

    // a typed name is deleted and its entry dropped
    list.setEditText(" Q2 ");
    click(dialog, "DeleteCmd");
    EXPECT_EQ(savedQueries("q2"), 0);
    EXPECT_EQ(tarnwick::testing::comboItems(list), QStringList({"q1"}));
    EXPECT_EQ(savedQueries("q3"), 1);  // another user's

    // a failing deletion shows its own description
    dialog.DeleteQuery = "DELETE FROM [zelk_default_dbalias].NOSUCH WHERE N=";
    // DeleteQuery is read at the click, so replacing it after Init changes what runs. The entry
    // must stay in the list when its deletion fails.
    ui->expectMessage(failureOf("DELETE FROM NOSUCH WHERE N= ?"));
    list.setCurrentIndex(0);
    click(dialog, "DeleteCmd");
    EXPECT_EQ(tarnwick::testing::comboItems(list), QStringList({"q1"}));
    EXPECT_TRUE(dialog.isVisible());

    click(dialog, "ExitCmd");
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
