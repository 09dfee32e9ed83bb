/*
 * Looks up the main window's menu items and toolbar buttons by object name and compares their
 * captions, enabled state and tips with fixed expectations. The window tests work on the frame and
 * main that the fixture builds anew for each test, so a state changed here does not reach the next
 * one. Two things steer the commands: SetMenuState switches items by whether an alias is there,
 * and setEntries switches them by which program parts are filled in. The last test needs no window
 * and asks the ProgramEntries table directly.
 */
#include "main_window_fixture.h"

#include "main/main_commands.h"
#include "main/main_menus.h"

#include "common/framework/win_menu.h"
#include "common/testing/widget_finder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// findChild searches the whole tree below the menu bar, so items of submenus are found too. A
// wrong name throws with the name in the text, where a null result would crash the caller.
QAction& item(const QWidget& form, const char* name) {
    auto* action = findWidget<QMenuBar>(form, "MenuBar").findChild<QAction*>(QLatin1String(name));
    if (!action) throw WidgetNotFound(std::string("no menu item ") + name);
    return *action;
}

// Separators come out as "-", so a comparison checks their places together with the captions.
QStringList captionsOf(const QList<QAction*>& actions) {
    QStringList captions;
    for (const QAction* action : actions) captions << (action->isSeparator() ? "-" : action->text());
    return captions;
}

}  // namespace

TEST_F(MainWindowTest, TheFrameShowsTheMainWindowsMenus) {
    EXPECT_EQ(captionsOf(frame->menuBar()->actions()),
              QStringList({"Management", "Edit", "Data Service", "Query", "Job", "Windows", "Help"}));
    // The frame shows the menus on main's behalf. The items still live under main's own bar, which
    // stays hidden, and that is why item() searches there.
    EXPECT_EQ(frame->menuOwner(), main.data());
    EXPECT_TRUE(findWidget<QMenuBar>(*main, "MenuBar").isHidden());
    EXPECT_EQ(captionsOf(findWidget<QMenu>(*main, "mnuFile").actions()),
              QStringList({"New WkSpace", "Save WkSpace", "Load WkSpace", "Add Alias", "Remove Alias", "Refresh",
                           "Add User", "-", "ODBC32 Admin", "-", "Exit"}));
    EXPECT_EQ(captionsOf(findWidget<QMenu>(*main, "mnuCopyRstFormat").actions()),
              QStringList({"HTML format", "Fixed Width Text", "Delimited Text"}));
    // With one window open the list holds a separator and that window's entry, the item named
    // WindowArray(0).
    EXPECT_EQ(captionsOf(findWidget<QMenu>(*main, "mnuWindows").actions()), QStringList({"-", "MainWindow"}));
    EXPECT_EQ(item(*main, "WindowArray(0)").text(), "MainWindow");
    EXPECT_EQ(captionsOf(findWidget<QMenu>(*main, "mnuNewJob").actions()),
              QStringList({"Validation Job", "Data Trans Job", "Batch Job", "Clone Table Job"}));
    // at load every item is enabled, without shortcut or check mark, but for empty entries and
    // the Crystal items, which have no report engine here; a hidden item is disabled as well
    const QStringList crystalItems{"mnuMakeRpt", "mnuEditCrystal", "mnuRstToRpt"};
    for (QAction* action : findWidget<QMenuBar>(*main, "MenuBar").findChildren<QAction*>()) {
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->objectName().toStdString();
        EXPECT_FALSE(action->isCheckable()) << action->objectName().toStdString();
        // The two sides are compared for equality, so an item disabled without one of these
        // reasons fails just like one wrongly enabled.
        EXPECT_EQ(action->isEnabled(), action->isVisible() && !action->property(kEntryProperty).isValid() &&
                                           !crystalItems.contains(action->objectName()))
            << action->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, TheToolbarHasItsThirtyButtons) {
    const QList<QAction*> buttons = main->Toolbar1().actions();
    QStringList keys;
    for (const QAction* button : buttons) keys << button->objectName();
    // The thirty keys include five separators, which leaves twenty-five buttons that must have an
    // icon. Order counts.
    EXPECT_EQ(keys, QStringList({"refresh",    "addDA",    "delDA",    "save_ws", "load_ws",      "sep1",
                                 "cut",        "copy",     "paste",    "sep2",    "new_qry",      "exe_qry",
                                 "exe_blob",   "save_qry", "load_qry", "sep3",    "next_res",     "filterR",
                                 "sortR",      "save_res", "picture",  "sep4",    "create_table", "data_srv",
                                 "validation", "task",     "copyDB",   "sep5",    "RiRoro",       "RuZuzad"}));
    for (const QAction* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->property("Key").toString(), button->objectName());
        // The prefix "sep" marks a separator, so the key of a real button must not begin with it.
        EXPECT_EQ(button->isSeparator(), button->objectName().startsWith("sep"));
        if (!button->isSeparator()) {
            EXPECT_FALSE(button->icon().isNull());
        }
    }
    const auto tip = [&](const char* key) {
        return findWidget<QToolBar>(*main, "Toolbar1").findChild<QAction*>(key)->toolTip();
    };
    // The tips are compared exactly, including the blank at the end.
    EXPECT_EQ(tip("load_qry"), "load query ");
    EXPECT_EQ(tip("next_res"), "next result ");
    EXPECT_EQ(tip("RuZuzad"), "EZ database writer");
}

TEST_F(MainWindowTest, WithoutAnAliasTheQueryAndDataMenusAreDisabledButTheToolbarIsNot) {
    // Load returns true although the log-on was cancelled. The states below mean something only
    // after the start-up has run.
    ASSERT_TRUE(startCancelled());
    for (const char* name : {"mnuQueryMenu", "mnuDataMenu", "mnuSaveSpace", "mnuSubAlias"})
        EXPECT_FALSE(item(*main, name).isEnabled()) << name;
    EXPECT_TRUE(item(*main, "mnuEdit").isEnabled());
    EXPECT_TRUE(item(*main, "mnuLoadSpace").isEnabled());
    for (const QAction* button : main->Toolbar1().actions()) {
        // A button that carries the entry property may be disabled because its program part is
        // empty, whatever the alias state, so it is left out.
        if (!button->property(kEntryProperty).isValid()) {
            EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        }
    }
    // no report engine or designer here: the three Crystal items are disabled
    EXPECT_FALSE(item(*main, "mnuMakeRpt").isEnabled());
    EXPECT_FALSE(item(*main, "mnuRstToRpt").isEnabled());
    EXPECT_FALSE(item(*main, "mnuEditCrystal").isEnabled());

    main->commands().SetMenuState("HAS_ALIAS");
    for (const char* name : {"mnuQueryMenu", "mnuDataMenu", "mnuSaveSpace", "mnuSubAlias"})
        EXPECT_TRUE(item(*main, name).isEnabled()) << name;
    // Disabled by hand to see which states touch this item: "has_alias" leaves it as it is, while
    // No_Alias further down enables it again.
    item(*main, "mnuEdit").setEnabled(false);
    main->commands().SetMenuState("has_alias");
    EXPECT_FALSE(item(*main, "mnuEdit").isEnabled());  // unchanged by "has_alias"
    // A name that is no known state changes nothing, so the query menu keeps what HAS_ALIAS gave
    // it.
    main->commands().SetMenuState("something");
    EXPECT_TRUE(item(*main, "mnuQueryMenu").isEnabled());
    main->commands().SetMenuState("No_Alias");
    EXPECT_TRUE(item(*main, "mnuEdit").isEnabled());
    EXPECT_FALSE(item(*main, "mnuQueryMenu").isEnabled());
}

TEST_F(MainWindowTest, CommandsOfMissingPartsAreDisabledWithTheirReason) {
    // The fixture opens the frame with an empty ProgramEntries, so commands that depend on an
    // entry start out disabled.
    EXPECT_FALSE(item(*main, "mnuDataCopy").isEnabled());
    EXPECT_TRUE(item(*main, "mnuDataCopy").toolTip().startsWith("Not available"));
    QAction& transfer = *main->Toolbar1().findChild<QAction*>("data_srv");
    EXPECT_FALSE(transfer.isEnabled());
    // A button keeps its own tip and gets the reason in brackets behind it. Filling the entry must
    // bring back the plain tip.
    EXPECT_TRUE(transfer.toolTip().startsWith("transfer data ... (Not available"));

    ProgramEntries entries;
    // An empty function is enough, since the commands depend on whether the entry is filled and
    // nothing calls it here.
    entries.DoDataService = [](ProgramContext&, std::int16_t) {};
    main->setEntries(entries);
    // One entry serves several commands: both menu items and the toolbar button come on together.
    EXPECT_TRUE(item(*main, "mnuDataCopy").isEnabled());
    EXPECT_TRUE(item(*main, "mnuDataComp").isEnabled());
    EXPECT_TRUE(transfer.isEnabled());
    EXPECT_EQ(transfer.toolTip(), "transfer data ...");
    // The entries left empty keep their commands disabled, each with its own reason.
    EXPECT_FALSE(item(*main, "mnuValidation").isEnabled());
    EXPECT_TRUE(item(*main, "mnuShowBlob").toolTip().contains("blob tools"));
}

TEST(ProgramEntriesTest, TheTableKnowsItsEntriesByName) {
    ProgramEntries entries;
    EXPECT_FALSE(entries.has("doNewCopyDbJob"));
    EXPECT_NE(entries.missingReason("doNewCopyDbJob"), "");
    entries.doNewCopyDbJob = [](ProgramContext&) {};
    EXPECT_TRUE(entries.has("doNewCopyDbJob"));
    EXPECT_EQ(entries.missingReason("doNewCopyDbJob"), "");
    // An unknown name is answered like an empty entry: has gives false and missingReason gives a
    // text, without an error.
    EXPECT_FALSE(entries.has("noSuchEntry"));
    EXPECT_NE(entries.missingReason("noSuchEntry"), "");
}
