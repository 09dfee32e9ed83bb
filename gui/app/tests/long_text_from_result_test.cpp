// The long-text window opened from the main window's result, as the user opens it: a
// double-click on a long text cell shows the program's one "CLOB Text Display"; Exit only hides
// it and the next cell opens in the view chosen last, its close box unloads it.
#include "app/program_result_dialogs.h"

#include "common/framework/program_context.h"
#include "common/results/data_grid.h"
#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"
#include "main/form_main.h"
#include "records/dlg_long_text.h"

#include "zelk/db_alias.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <filesystem>

namespace tarnwick::testing {
namespace {

// The result has 3005 characters, "text " and 3000 letters; the letter tells which row a window is
// showing.
std::string longText(char letter) { return "text " + std::string(3000, letter); }

// The fixture runs a real query in the main window, so the tests start from a filled result grid.
// The context gets its temporary folder, application database and result dialogs before the main
// window is created from it.
class LongTextFromResultTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        std::filesystem::create_directories(home + "/temp");
        context->setProgramTempDir(home + "/temp");
        context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
        context->setResultDialogs(std::make_shared<ProgramResultDialogs>(*context));
        engine->AddDbAlias("lite",
                           makeSqliteFile("notes.db", {"CREATE TABLE notes (id integer primary key, body longtext)",
                                                       "INSERT INTO notes VALUES (1, '" + longText('a') + "')",
                                                       "INSERT INTO notes VALUES (2, '" + longText('b') + "')"}));
        main = &context->defaultInstance<FormMain>();
        // The prefix names the alias to query, and the ordering fixes the rows: row 0 holds the
        // text of a's, row 1 that of b's.
        main->txtQuery().setPlainText("lite: SELECT id, body FROM notes ORDER BY id");
        main->Toolbar1().findChild<QAction*>("exe_qry")->trigger();
        // A fatal failure in SetUp keeps the test body from running, so openBody() is not tried on
        // a grid without a result.
        ASSERT_TRUE(main->DataGridQuery().dataSource());
        main->show();
    }

    // Double-clicks the body of the result's row and gives the window it showed.
    DlgLongText* openBody(int row) {
        DataGrid& grid = main->DataGridQuery();
        // Column 1 is body, the second column of the SELECT.
        const QModelIndex cell = grid.model()->index(row, 1);
        // Item views receive mouse events on their viewport, and visualRect() is in viewport
        // coordinates. The single click comes first, as in a real double-click.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
        // Gives null when no long-text window is loaded, which the caller has to check.
        return context->loadedInstance<DlgLongText>();
    }

    FormMain* main = nullptr;
};

TEST_F(LongTextFromResultTest, ExitKeepsTheViewAndTheCloseBoxUnloads) {
    DlgLongText* window = openBody(0);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Text1().toPlainText().toStdString(), longText('a'));
    EXPECT_TRUE(context->openForms().Exists("DlgLongText"));

    // The button swaps the plain view Text1 for the wrapped view Text2, which is the state that
    // has to survive Exit.
    clickButton(*window, "WordWrapCmd");
    EXPECT_TRUE(window->Text2().isVisible());
    clickButton(*window, "OKButton");
    EXPECT_TRUE(window->isHidden());

    // The same pointer shows that the hidden window was used again, and that is why Text2 is still
    // the visible view for the second row.
    EXPECT_EQ(openBody(1), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Text2().isVisible());
    EXPECT_EQ(window->Text2().toPlainText().toStdString(), longText('b'));
    clickButton(*window, "CopyCmd");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), longText('b'));

    window->close();
    QTest::qWait(0);
    // Processing events does not by itself deliver deferred deletions, so they are sent
    // explicitly. From here on window may dangle, and the checks ask the context instead.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(context->loadedInstance<DlgLongText>());
    EXPECT_FALSE(context->openForms().Exists("DlgLongText"));

    // The new window is recognised by its default view, not by its address, which the allocator
    // may hand out again.
    DlgLongText* fresh = openBody(0);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->Text1().isVisible());
    EXPECT_TRUE(fresh->Text2().isHidden());
    EXPECT_EQ(fresh->Text1().toPlainText().toStdString(), longText('a'));
}

}  // namespace
}  // namespace tarnwick::testing
