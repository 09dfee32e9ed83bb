// The database window in the frame: a child window of the frame, loaded inside Initialize,
// registered in the Windows menus under its caption, and unloaded when its entry goes; and the
// clicks of its object tree.

#include "dbwindow/dbo_tree.h"
#include "dbwindow/form_sub_main.h"
#include "dbwindow/object_tree.h"
#include "dbwindow/sub_main_commands.h"
#include "window_fixture.h"

#include "main/mdi_form1.h"

#include "common/framework/form_conventions.h"
#include "common/results/data_grid.h"
#include "common/testing/form_geometry.h"
#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "sqlite_locks.h"

#include "zelk/application_database_setup.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace tarnwick {
namespace {

class WindowLifeTest : public testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        zelk::SetUpApplicationDatabase(home);
        labPath = home + "/" + zelk::kExampleDatabaseFile;
        engine->AddDbAlias("lab", labPath, "", "", "");
        frame = new MDIForm1(*context);
    }
    void TearDown() override {
        delete frame.data();
        ProgramFixture::TearDown();
    }

    // the frame owns it
    FormSubMain& newWindow() { return *new FormSubMain(*context, frame); }

    std::string labPath;
    QPointer<MDIForm1> frame;
};

TEST_F(WindowLifeTest, TheWindowLoadsInItsFrameAndGoesWithItsWindowsMenuEntry) {
    FormSubMain& window = newWindow();
    auto* child = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(window.isLoaded());
    EXPECT_EQ(window.windowTitle(), "SubWindow");

    auto alias = engine->GetDbAlias("lab");
    window.Initialize(alias);
    EXPECT_TRUE(window.isLoaded());
    EXPECT_FALSE(window.isHidden());
    EXPECT_FALSE(child->windowFlags() & Qt::WindowCloseButtonHint);
    const std::string caption = window.windowTitle().toStdString();
    EXPECT_EQ(caption, "lab: Database=" + labPath + " DBMS= ACCESS");
    // the result area starts with the text result
    EXPECT_FALSE(window.txtQResult().isHidden());
    EXPECT_TRUE(window.DataGridQuery().isHidden());

    window.txtQuery().setPlainText("SELECT 1");
    testing::findWidget<QAction>(window, "mnuClear").trigger();
    EXPECT_EQ(window.txtQuery().toPlainText(), "");

    // the user cannot close it
    window.close();
    EXPECT_FALSE(window.isHidden());

    QPointer<QWidget> alive(&window);
    context->winMenu().AddWindow(window, caption);
    ASSERT_EQ(context->winMenu().WindowCount(), 1u);
    context->winMenu().DelWindow(caption);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(WindowLifeTest, AClickOnATableSelectsItAndADoubleClickShowsTheTip) {
    FormSubMain& window = newWindow();
    auto alias = engine->GetDbAlias("lab");
    window.Initialize(alias);
    DBOTree& tree = window.objectTree().DBOTreeControl();
    QTreeWidgetItem& tables = *tree.topLevelItem(0)->child(0);
    testing::expandNode(window, tables);
    ASSERT_GT(tables.childCount(), 0);
    QTreeWidgetItem& table = *tables.child(0);
    tree.scrollToItem(&table);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(&table).center());
    EXPECT_EQ(window.objectTree().SelectedObject(), "LAB_SAMPLE");

    // a click on a node with children leaves the selection
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(&tables).center());
    EXPECT_EQ(window.objectTree().SelectedObject(), "LAB_SAMPLE");

    ui->expectMessage("In a single database window, Right Mouse Click provides easy access to schema/data.");
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(&table).center());
}

TEST_F(WindowLifeTest, DatabasePropertyShowsTheReportInItsDialog) {
    FormSubMain& window = newWindow();
    auto alias = engine->GetDbAlias("lab");
    window.Initialize(alias);
    QAction& item = testing::findWidget<QAction>(window, controlArrayName("mnuSpecInfoArray", 0));
    EXPECT_EQ(item.text(), "Database Property");
    bool shown = false;
    testing::WhenShown exit("DlgDbProp", [&](QWidget& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), "Data Source Properties");
        const auto& text = testing::findWidget<QPlainTextEdit>(dialog, "TxtDbProp");
        EXPECT_TRUE(text.isReadOnly());
        EXPECT_TRUE(text.toPlainText().startsWith("DBMS Name: ACCESS"));
        testing::clickButton(dialog, "OKButton");
    });
    item.trigger();
    EXPECT_TRUE(shown);
}

// A folder is read once control is back in the event loop, one at a time, also when Qt's own
// expandAll tells of every folder from inside its layout of the tree. Expanding more folders
// while one is read, a Refresh while folders wait or while one is read, and the window's going
// while they wait never touch a node that went (the test is built with AddressSanitizer).
TEST_F(WindowLifeTest, FoldersExpandedRefreshedAndClosedWhileTheyFill) {
    const std::string path =
        makeSqliteFile("fill.db", {"CREATE TABLE parts (id INTEGER)", "CREATE TABLE stock (id INTEGER)",
                                   "CREATE VIEW part_ids AS SELECT id FROM parts"});
    engine->AddDbAlias("fill", path, "", "", "");
    frame->show();
    FormSubMain& window = newWindow();
    auto alias = engine->GetDbAlias("fill");
    window.Initialize(alias);
    DBOTree& tree = window.objectTree().DBOTreeControl();
    const auto folder = [&](const char* name) -> QTreeWidgetItem& {
        return testing::childNamed(*tree.topLevelItem(0), name);
    };
    const auto refresh = [&] { testing::findWidget<QAction>(window, "mnuRefresh").trigger(); };
    const std::vector<std::string> unread{"Dummy"};
    const std::vector<std::string> tables{"parts", "stock"};
    const std::vector<std::string> views{"part_ids"};

    tree.expandAll();
    testing::waitForFolders(window);
    EXPECT_EQ(testing::childTexts(folder("Table")), tables);
    EXPECT_EQ(testing::childTexts(folder("View")), views);
    EXPECT_EQ(folder("Procedure").childCount(), 0);
    // for review by eye: the folders read
    const QString pictures = QCoreApplication::applicationDirPath() + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(pictures));
    EXPECT_TRUE(window.grab().save(pictures + "/database-window-folders-read.png"));

    // a Refresh while the expanded folders wait: the new tree's folders are still to be read
    refresh();
    tree.expandAll();
    refresh();
    testing::waitForFolders(window);
    EXPECT_EQ(testing::childTexts(folder("Table")), unread);
    EXPECT_EQ(testing::childTexts(folder("View")), unread);

    // another folder expanded while one is read (another program holds the file): it is read
    // after it
    {
        testing::ExclusiveHolder other(path, "parts");
        ASSERT_TRUE(other.holding());
        testing::WhenShown reading("EngineProgress", [&](QWidget&) {
            folder("View").setExpanded(true);
            other.release();
        });
        testing::expandNode(window, folder("Table"));
        EXPECT_TRUE(reading.fired());
    }
    testing::waitForFolders(window);
    EXPECT_EQ(testing::childTexts(folder("Table")), tables);
    EXPECT_EQ(testing::childTexts(folder("View")), views);

    // a Refresh while a folder is read: the tree goes, and with it the folder being read;
    // the Refresh cannot read the catalogue meanwhile, and the next one builds the tree again
    refresh();
    {
        testing::ExclusiveHolder other(path, "parts");
        ASSERT_TRUE(other.holding());
        ui->expectMessageContaining("Another engine operation is running");
        testing::WhenShown reading("EngineProgress", [&](QWidget&) {
            refresh();
            other.release();
        });
        testing::expandNode(window, folder("Table"));
        EXPECT_TRUE(reading.fired());
        ui->verify();
    }
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    refresh();
    testing::expandNode(window, folder("Table"));
    EXPECT_EQ(testing::childTexts(folder("Table")), tables);

    // the window goes while its expanded folders wait
    refresh();
    tree.expandAll();
    QPointer<QWidget> alive(&window);
    const std::string caption = window.windowTitle().toStdString();
    context->winMenu().AddWindow(window, caption);
    context->winMenu().DelWindow(caption);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    QTest::qWait(200);
}

// For review by eye, not compared: a database window at its design size and at its smallest, its
// DB Info and Query menus and the table popup of its tree. The frame is shown, as in the program:
// the panes are laid out when they first show.
TEST_F(WindowLifeTest, ScreenshotsOfTheWindowItsMenusAndItsTablePopup) {
    frame->show();
    FormSubMain& window = newWindow();
    auto alias = engine->GetDbAlias("lab");
    window.Initialize(alias);
    QCoreApplication::processEvents();
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto* child = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    ASSERT_NE(child, nullptr);

    const QSize design = window.size();
    EXPECT_FALSE(testing::findWidget<QToolButton>(window, "qt_toolbar_ext_button").isVisible());
    EXPECT_EQ(testing::StatusBarEdgeFaults(window), std::vector<std::string>{});
    EXPECT_TRUE(window.grab().save(folder + "/database-window-design.png"));
    window.resize(window.minimumSize());
    QCoreApplication::processEvents();
    EXPECT_LT(window.width(), design.width());
    EXPECT_TRUE(window.grab().save(folder + "/database-window-smallest.png"));
    // the panes shrink with the window: each lies inside its container
    for (const char* name : {"PWinMain", "DBOTree", "PWinQuery", "txtQuery", "StretQryRst", "txtQResult"}) {
        const auto& pane = testing::findWidget<QWidget>(window, name);
        EXPECT_TRUE(pane.parentWidget()->rect().contains(pane.geometry())) << name;
    }

    for (const char* name : {kTablePopup, "mnuAction", "mnuQueryMenu"}) {
        QMenu& menu = *window.findChild<QMenu*>(QLatin1String(name));
        menu.popup(QPoint(20, 20));
        QCoreApplication::processEvents();
        EXPECT_FALSE(menu.actions().isEmpty()) << name;
        EXPECT_TRUE(menu.grab().save(folder + "/database-window-" + name + ".png"));
        menu.hide();
    }
}

}  // namespace
}  // namespace tarnwick
