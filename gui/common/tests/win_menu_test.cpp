/*
 * Checks that WinMenu keeps the "Windows" menus of several child windows in step as windows are
 * registered, removed and picked. The fixture shows a frame with an MDI area and registers the
 * main window first, so it holds menu index 0 in each test. The tests open further children with
 * openChild, pass them to AddWindow, and compare what itemsOf reads back from each window's own
 * menu. Clicks go either through the menu item or straight to OnClick, and the outcome is read
 * from visibility and the active sub-window.
 */
#include "common/framework/win_menu.h"

#include "common/framework/form_conventions.h"

#include "automation/engine_error.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// A child window of the frame as the main window and the database windows are: a "Windows"
// menu whose item 0, "MainWindow", is there from the start.
QWidget& openChild(QMdiArea& area, const QString& caption) {
    auto* window = new QWidget;
    window->setWindowTitle(caption);
    auto* menuBar = new QMenuBar(window);
    QMenu* windows = menuBar->addMenu("&Windows");
    QAction* mainItem = windows->addAction(kMainWindowCaption);
    // The object name carries the item's index; itemsOf and item find menu items by it, so without
    // it this item would not count as index 0.
    mainItem->setObjectName(controlArrayName(kWindowArray, 0));
    (new QVBoxLayout(window))->setMenuBar(menuBar);
    // The area wraps the window in a QMdiSubWindow that becomes its parent, which is what
    // subWindowOf relies on.
    area.addSubWindow(window)->show();
    return *window;
}

// Takes the first menu of the bar, so "Windows" must stay the first one added in openChild.
QMenu& windowsMenu(const QWidget& window) { return *window.findChild<QMenuBar*>()->actions().at(0)->menu(); }

// The menu's items as "caption" or "caption (off)" for a disabled one, each with its index.
std::vector<std::string> itemsOf(const QWidget& window) {
    std::vector<std::string> items;
    for (const QAction* item : windowsMenu(window).actions()) {
        // The index comes from the object name and not from the position in the list, so a gap
        // left by a removed window shows up, as in "0 MainWindow", "2 B".
        const int index = controlArrayIndex(item->objectName(), kWindowArray);
        items.push_back(std::to_string(index) + " " + item->text().toStdString() + (item->isEnabled() ? "" : " (off)"));
    }
    return items;
}

// The index must exist in this window's menu: the result of the search is dereferenced unchecked.
QAction& item(const QWidget& window, int index) {
    return *window.findChild<QAction*>(controlArrayName(kWindowArray, index));
}

// No event loop runs in these tests, so objects given to deleteLater stay alive until their
// deferred deletes are sent here.
void deleteUnloaded() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class WinMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.setCentralWidget(area);
        frame.show();
        mainWindow = &openChild(*area, kMainWindowCaption);
        menu.AddWindow(*mainWindow, kMainWindowCaption);
    }

    QMdiSubWindow* subWindowOf(const QWidget& window) const {
        return qobject_cast<QMdiSubWindow*>(window.parentWidget());
    }

    // Declared before area, whose initializer needs it as parent. Members are destroyed in reverse
    // order, so menu goes before the frame and the windows in it.
    QMainWindow frame;
    QMdiArea* area = new QMdiArea(&frame);
    WinMenu menu;
    QWidget* mainWindow = nullptr;
};

using Items = std::vector<std::string>;

TEST_F(WinMenuTest, DatabaseWindowsComeAndGoInEveryMenu) {
    EXPECT_EQ(itemsOf(*mainWindow), Items({"0 MainWindow"}));
    QWidget& a = openChild(*area, "A");
    menu.AddWindow(a, "A");
    QWidget& b = openChild(*area, "B");
    menu.AddWindow(b, "B");
    EXPECT_EQ(itemsOf(*mainWindow), Items({"0 MainWindow", "1 A", "2 B"}));
    EXPECT_EQ(itemsOf(a), Items({"0 MainWindow", "1 A (off)", "2 B"}));
    EXPECT_EQ(itemsOf(b), Items({"0 MainWindow", "1 A", "2 B (off)"}));

    // These pointers turn null when their objects are deleted, which proves the deletion; the
    // reference a must not be used after deleteUnloaded.
    QPointer<QWidget> closedA = &a;
    QPointer<QMdiSubWindow> frameOfA = subWindowOf(a);
    menu.DelWindow("A");
    Unload(a);  // the main window unloads it too: no effect
    deleteUnloaded();
    EXPECT_TRUE(closedA.isNull());
    EXPECT_TRUE(frameOfA.isNull());
    EXPECT_EQ(itemsOf(*mainWindow), Items({"0 MainWindow", "2 B"}));
    EXPECT_EQ(itemsOf(b), Items({"0 MainWindow", "2 B (off)"}));
    // Asked in lower case although the window was registered as "A": names are matched without
    // regard to case, as MenuIndexOf("c") confirms below.
    EXPECT_FALSE(menu.EntryOf("a"));

    // C takes A's freed entry but a new menu index
    QWidget& c = openChild(*area, "C");
    menu.AddWindow(c, "C");
    EXPECT_EQ(menu.EntryOf("C"), 1u);
    EXPECT_EQ(menu.MenuIndexOf("c"), 3);
    EXPECT_EQ(itemsOf(*mainWindow), Items({"0 MainWindow", "2 B", "3 C"}));
    EXPECT_EQ(itemsOf(b), Items({"0 MainWindow", "2 B (off)", "3 C"}));
    EXPECT_EQ(itemsOf(c), Items({"0 MainWindow", "2 B", "3 C (off)"}));
    EXPECT_EQ(menu.WindowCount(), 3u);
}

TEST_F(WinMenuTest, AClickShowsAHiddenWindowAndActivatesAVisibleOne) {
    QWidget& b = openChild(*area, "B");
    menu.AddWindow(b, "B");
    QWidget& c = openChild(*area, "C");
    menu.AddWindow(c, "C");

    subWindowOf(c)->hide();
    item(b, 2).trigger();  // the item of C in B's menu
    EXPECT_FALSE(subWindowOf(c)->isHidden());
    EXPECT_EQ(area->activeSubWindow(), subWindowOf(c));

    // Moves the activation away from C, so that a wrong reaction to the next clicks would show.
    item(b, 0).trigger();
    EXPECT_EQ(area->activeSubWindow(), subWindowOf(*mainWindow));

    // a window's own item does nothing
    item(b, 1).trigger();
    EXPECT_EQ(area->activeSubWindow(), subWindowOf(*mainWindow));
    // Unlike B's own item, which is disabled and so ignores trigger(), the main window's item is
    // enabled and does fire.
    item(*mainWindow, 0).trigger();
    EXPECT_EQ(area->activeSubWindow(), subWindowOf(*mainWindow));

    c.hide();  // the window itself hidden inside its sub-window
    menu.OnClick(*mainWindow, 2);
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(area->activeSubWindow(), subWindowOf(c));
}

TEST_F(WinMenuTest, NamesAlreadyRegisteredOrUnknownChangeNothing) {
    QWidget& a = openChild(*area, "A");
    menu.AddWindow(a, "A");
    QWidget& again = openChild(*area, "a");
    try {
        menu.AddWindow(again, "a");
        // FAIL() leaves the test at once, so nothing below runs unless the exception was thrown.
        FAIL() << "a second A was registered";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), automation::vb_error::kDuplicateKey);
    }
    EXPECT_EQ(itemsOf(*mainWindow), Items({"0 MainWindow", "1 A"}));
    EXPECT_EQ(itemsOf(again), Items({"0 MainWindow"}));

    menu.DelWindow("nosuch");
    // an item whose window is gone, and an index without an item
    item(a, 1).setText("nosuch");
    // Calling OnClick directly gets past the disabled state of A's own item, at which trigger()
    // would stop.
    menu.OnClick(a, 1);
    menu.OnClick(a, 7);
    EXPECT_EQ(menu.WindowCount(), 2u);
    EXPECT_TRUE(a.isVisible());

    // the index given to the refused window is not used up
    QWidget& b = openChild(*area, "B");
    menu.AddWindow(b, "B");
    // The main window has 0 and A has 1; had the refused window used up 2, B would get 3.
    EXPECT_EQ(menu.MenuIndexOf("B"), 2);
}

TEST_F(WinMenuTest, TwentyFiveWindowsAreAllRegistered) {
    std::vector<QWidget*> windows;
    for (int i = 1; i <= 25; ++i) {
        const QString caption = QString("alias%1").arg(i);
        windows.push_back(&openChild(*area, caption));
        menu.AddWindow(*windows.back(), caption.toStdString());
    }
    EXPECT_EQ(menu.WindowCount(), 26u);
    EXPECT_EQ(itemsOf(*mainWindow).size(), 26u);
    EXPECT_EQ(itemsOf(*windows.back()).back(), "25 alias25 (off)");
    menu.DelWindow("alias25");
    // Index 24 belongs to alias24, which is windows[23] because the list starts with alias1 at
    // position 0. Removing alias25 leaves the lower indexes as they were.
    menu.OnClick(*windows.front(), 24);
    EXPECT_EQ(area->activeSubWindow(), subWindowOf(*windows[23]));
}

}  // namespace
