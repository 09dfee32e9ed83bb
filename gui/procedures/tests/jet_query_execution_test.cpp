// Query definitions of a desktop database run from its database window: the parameter dialog
// or none, the values handed over, output values, and the rows in the window.

#include "procedures/jet_query_execution.h"

#include "core/catalogues/jet_db.h"
#include "procedures/dlg_exe_jet_proc.h"

#include "jet_window_fixture.h"
#include "procedure_dialog_rows.h"

#include "dbwindow/node_actions.h"
#include "dbwindow/object_tree.h"

#include "main/form_main.h"
#include "main/program_entries.h"

#include "common/results/data_grid.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "ado/connection.h"
#include "ado/query_definitions.h"
#include "ado/recordset.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

using testing::childNamed;
using testing::expandNode;

class JetQueryExecutionTest : public testing::JetWindowFixture {
protected:
    ProgramEntries programEntries() const override {
        ProgramEntries entries;
        // The tree's Execute and Data menu choices reach the real function through this entry;
        // execute() below calls it directly.
        entries.ExecJetQuery = ExecJetQuery;
        return entries;
    }

    // Runs the query; the action sees its dialog once it shows and must end it.
    bool execute(const std::string& qname, const std::function<void(dlgExeJetProc&)>& action) {
        testing::WhenShown shown("dlgExeJetProc",
                                 [&](QWidget& dialog) { action(static_cast<dlgExeJetProc&>(dialog)); });
        ExecJetQuery(*context, *window, qname);
        return shown.fired();
    }
};

TEST_F(JetQueryExecutionTest, AQueryWithoutParametersRunsAtOnceIntoTheWindow) {
    // No dialog is expected. The action only cancels one that came up by mistake, so that the test
    // fails instead of waiting for it.
    EXPECT_FALSE(execute("All stock", [](dlgExeJetProc& dialog) { dialog.CancelButton().click(); }));
    EXPECT_EQ(shownCount(), 3);
    EXPECT_EQ(panel("ResCount"), "All stock");
    EXPECT_EQ(panel("RowCount"), "Record Count: 3");

    // an action query finishes silently and leaves the window's result
    EXPECT_FALSE(execute("Restock", [](dlgExeJetProc& dialog) { dialog.CancelButton().click(); }));
    // Restock raised tea from 3 to 4, so the query did run although neither a message nor the
    // window shows it.
    EXPECT_EQ(qtyOf("tea"), 4);
    EXPECT_EQ(panel("ResCount"), "All stock");
    EXPECT_EQ(shownCount(), 3);
    ui->verify();
}

TEST_F(JetQueryExecutionTest, TheTreeOpensTheDialogAndEachExecuteReplacesTheRows) {
    QTreeWidgetItem& folder = childNamed(*window->objectTree().DBOTreeControl().topLevelItem(0), "Procedure");
    // The folder's queries are looked up by childNamed further down, so the node is expanded
    // first.
    expandNode(*window, folder);
    std::vector<std::string> counts;
    testing::WhenShown shown("dlgExeJetProc", [&](QWidget& widget) {
        auto& dialog = static_cast<dlgExeJetProc&>(widget);
        EXPECT_EQ(dialog.InParNames, std::vector<std::string>{"minqty"});
        EXPECT_TRUE(dialog.OutParNames.empty());
        // The notes box stays hidden until a run has put rows into the window.
        EXPECT_TRUE(dialog.Notes().isHidden());
        dialog.InText(0).setText("");  // an empty box is handed over as an empty text
        dialog.OKButton().click();
        // Noted between the two runs, because the second one overwrites the panel.
        counts.push_back(panel("RowCount"));
        dialog.InText(0).setText("3");
        dialog.OKButton().click();
        counts.push_back(panel("RowCount"));
        EXPECT_FALSE(dialog.Notes().isHidden());
        dialog.CancelButton().click();
    });
    rightClickChoosing(childNamed(folder, "At least"), "pmnuProc", "Execute");
    EXPECT_TRUE(shown.fired());
    // The empty text lets all three rows through and "3" only two, so the second Execute replaced
    // the first one's rows and did not add to them.
    EXPECT_EQ(counts, (std::vector<std::string>{"Record Count: 3", "Record Count: 2"}));
    EXPECT_EQ(panel("ResCount"), "At least");
    EXPECT_EQ(shownCount(), 2);

    // the data view of a query with parameters asks for them too, chosen on its node
    testing::WhenShown again("dlgExeJetProc", [&](QWidget& widget) {
        auto& dialog = static_cast<dlgExeJetProc&>(widget);
        testing::typeInto(dialog.InText(0), "5");
        testing::clickButton(dialog, "OKButton");
        dialog.CancelButton().click();
    });
    rightClickChoosing(childNamed(folder, "At least"), "pmnuProc", "Data");
    EXPECT_TRUE(again.fired());
    EXPECT_EQ(panel("RowCount"), "Record Count: 1");
    ui->verify();
}

TEST_F(JetQueryExecutionTest, OutputValuesAreWrittenAsNumbersAndAnActionQueryKeepsTheDialog) {
    EXPECT_TRUE(execute("Echo", [&](dlgExeJetProc& dialog) {
        EXPECT_EQ(dialog.InParNames, (std::vector<std::string>{"whole", "part", "only"}));
        // whole and part are in both lists because they carry a value in and out; only is input
        // alone, note and ret are output alone.
        EXPECT_EQ(dialog.OutParNames, (std::vector<std::string>{"whole", "part", "note", "ret"}));
        dialog.InText(0).setText("5");
        dialog.InText(1).setText("-2.5");
        dialog.InText(2).setText("1");
        dialog.OKButton().click();
        // The leading blank is the place of the sign, as Str writes numbers that are not negative;
        // "-2.5" below uses it for its minus.
        EXPECT_EQ(dialog.OutText(0).text().toStdString(), " 5");
        EXPECT_EQ(dialog.OutText(1).text().toStdString(), "-2.5");
        EXPECT_EQ(dialog.OutText(2).text().toStdString(), "");
        dialog.CancelButton().click();
    }));
    EXPECT_EQ(panel("ResCount"), "Echo");
    EXPECT_EQ(panel("RowCount"), "Record Count: 1");

    // an action query run from a dialog: the dialog stays, the window's rows stay
    {
        std::string msg;
        ASSERT_TRUE(window->Jdb()->AddQuery("Set qty", "PARAMETERS [n] Long; UPDATE stock SET qty = [n]", msg)) << msg;
    }
    EXPECT_TRUE(execute("Set qty", [&](dlgExeJetProc& dialog) {
        dialog.InText(0).setText("7");
        dialog.OKButton().click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.Notes().isHidden());
        dialog.CancelButton().click();
    }));
    EXPECT_EQ(qtyOf("cup"), 7);
    // The panel and the single row are still Echo's, since an update has no rows to put in their
    // place.
    EXPECT_EQ(panel("ResCount"), "Echo");
    EXPECT_EQ(shownCount(), 1);
    ui->verify();
}

// A word typed for a parameter of any number type is refused by its name, as a whole number's
// is, and the query does not run.
TEST_F(JetQueryExecutionTest, AWordForAnyNumberParameterIsRefusedByNameAndNothingRuns) {
    std::string msg;
    ASSERT_TRUE(window->Jdb()->AddQuery("Reprice",
                                        "PARAMETERS [whole] Long, [factor] Double, [share] Single, [price] Currency, "
                                        "[exact] Decimal; UPDATE stock SET qty = [whole] + [factor] + [share] + "
                                        "[price] + [exact]",
                                        msg))
        << msg;
    // In the order of the PARAMETERS clause, which is also the order of the input rows, so an
    // index serves for both name and box.
    const std::vector<std::string> names{"whole", "factor", "share", "price", "exact"};
    EXPECT_TRUE(execute("Reprice", [&](dlgExeJetProc& dialog) {
        ASSERT_EQ(dialog.InParNames, names);
        // Each round puts "five" into one box and "1" into all the others, so the message can only
        // be right if it names that box. With bad = 1 it has to name factor.
        for (std::size_t bad = 0; bad < names.size(); ++bad) {
            for (std::size_t i = 0; i < names.size(); ++i) testing::typeInto(dialog.InText(i), i == bad ? "five" : "1");
            ui->expectMessage("Data type mismatch in parameter '" + names[bad] + "'.");
            testing::clickButton(dialog, "OKButton");
            ui->verify();
        }
        dialog.CancelButton().click();
    }));
    // A single successful run would have set every qty to 5, the sum of five ones.
    EXPECT_EQ(qtyOf("tea"), 3) << "nothing ran";
    ui->verify();
}

TEST_F(JetQueryExecutionTest, MessagesOfTheDatabaseAreShownAsTheyCome) {
    // An unknown name is answered before any dialog is shown.
    ui->expectMessage("Cannot find Query Missing");
    EXPECT_FALSE(execute("Missing", [](dlgExeJetProc& dialog) { dialog.CancelButton().click(); }));
    ui->verify();

    // a value the query cannot take: the database's message, and the dialog stays
    ui->expectMessageContaining("");
    std::string msg;
    ASSERT_TRUE(window->Jdb()->AddQuery("Broken", "PARAMETERS [n] Long; SELECT * FROM stock WHERE qty = [n]", msg));
    // The table goes after the query has been stored, so the dialog still opens with its parameter
    // and the failure comes only at Execute.
    window->Jdb()->database()->execute("DROP TABLE stock");
    EXPECT_TRUE(execute("Broken", [&](dlgExeJetProc& dialog) {
        dialog.InText(0).setText("1");
        dialog.OKButton().click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.CancelButton().click();
    }));
    ui->verify();
}

TEST_F(JetQueryExecutionTest, AWindowWithoutADesktopDatabaseShowsTheErrorAndNoDialog) {
    // A window of its own that has never opened a database, unlike the fixture's.
    auto other = std::make_unique<FormSubMain>(*context, nullptr);
    ui->expectMessage("The window has no desktop database.");
    // Hiding is enough to end a dialog that should not have come up; fired() then reports it.
    testing::WhenShown shown("dlgExeJetProc", [](QWidget& dialog) { dialog.hide(); });
    ExecJetQuery(*context, *other, "All stock");
    EXPECT_FALSE(shown.fired());
    ui->verify();
}

}  // namespace
}  // namespace tarnwick
