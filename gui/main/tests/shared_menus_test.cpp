/*
 * Builds the Edit and Help menus on bare forms and checks their items for both kinds of window,
 * then triggers the commands behind them. Each command test adds its menus, and any toolbar,
 * before ConnectSharedCommands, which receives the form and a copy callback. Copy runs that
 * callback, while cut and paste work on the text box that has the focus. Items are triggered by
 * object name, so no mouse or keyboard input is needed.
 */
#include "main/shared_menus.h"

#include "main/command_rows.h"

#include "common/testing/program_fixture.h"
#include "common/testing/widget_finder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Captions come in menu order. A submenu counts through its own action, under its title, and a
// visible separator would add an empty string.
QStringList visibleCaptions(const QMenu& menu) {
    QStringList captions;
    for (const QAction* action : menu.actions())
        if (action->isVisible()) captions << action->text();
    return captions;
}

QAction& item(const QWidget& form, const char* name) {
    // findChild searches the whole tree below the form, so this reaches toolbar actions as well as
    // menu items.
    auto* action = form.findChild<QAction*>(QLatin1String(name));
    if (!action) throw WidgetNotFound(std::string("no menu item ") + name);
    return *action;
}

}  // namespace

TEST(SharedMenus, EachWindowGetsTheEditAndHelpMenusOfItsKind) {
    struct Case {
        MenuOwner owner;
        QStringList edit;
        QStringList help;
        bool hasCopyFormats;
    } cases[] = {
        {MenuOwner::MainWindow,
         {"Cut", "Copy", "Paste", "Copy Recordset As"},
         {"General Help", "Quick Start Guide", "About", "Show App Path"},
         true},
        {MenuOwner::DatabaseWindow, {"Cut", "Copy", "Paste"}, {"General Help", "Quick Start Guide", "About"}, false},
    };
    for (const Case& c : cases) {
        // A new form for each case keeps the lookups by name from finding the menus of the case
        // before.
        QWidget form;
        auto* bar = new QMenuBar(&form);
        AddEditMenu(*bar, c.owner);
        AddHelpMenu(*bar, c.owner);
        EXPECT_EQ(visibleCaptions(findWidget<QMenu>(form, "mnuEdit")), c.edit);
        EXPECT_EQ(visibleCaptions(findWidget<QMenu>(form, "mnuHelp")), c.help);
        // The submenu must be absent for the other kind of window, not merely hidden, which the
        // caption lists could not tell apart.
        EXPECT_EQ(form.findChild<QMenu*>("mnuCopyRstFormat") != nullptr, c.hasCopyFormats);
        // the database window keeps its help index item, hidden
        EXPECT_EQ(form.findChild<QAction*>("mnuIndexH") != nullptr, c.owner == MenuOwner::DatabaseWindow);
    }
}

class SharedMenuCommands : public ProgramFixture {};

TEST_F(SharedMenuCommands, CopyIsTheWindowsOwnAndAFailureIsShownNotThrown) {
    QWidget form;
    auto* bar = new QMenuBar(&form);
    AddEditMenu(*bar, MenuOwner::DatabaseWindow);
    AddHelpMenu(*bar, MenuOwner::DatabaseWindow);
    int copies = 0;
    bool fail = false;
    ConnectSharedCommands(form, *context, [&] {
        // Counted before the throw, so a failing copy is counted too: one good and one failed call
        // give 2.
        ++copies;
        if (fail) throw std::runtime_error("nothing to copy");
    });
    item(form, "mnuCopy").trigger();
    EXPECT_EQ(copies, 1);
    fail = true;
    ui->expectMessage("nothing to copy");
    // The exception has to become a message inside the command, since Qt does not support
    // exceptions that pass through a signal and slot connection.
    item(form, "mnuCopy").trigger();
    ui->verify();
    EXPECT_EQ(copies, 2);
}

TEST_F(SharedMenuCommands, CutAndPasteActOnTheFormsFocusedTextBox) {
    QWidget form;
    auto* bar = new QMenuBar(&form);
    AddEditMenu(*bar, MenuOwner::MainWindow);
    AddHelpMenu(*bar, MenuOwner::MainWindow);
    auto* box = new QPlainTextEdit("select 1", &form);
    form.show();
    box->setFocus();
    // Cut removes only the selection, so everything is selected for the box to end up empty.
    box->selectAll();
    ConnectSharedCommands(form, *context, [] {});
    item(form, "mnuCut").trigger();
    EXPECT_EQ(box->toPlainText(), "");
    // The text can only return by way of the clipboard, so this also shows that the cut put it
    // there.
    item(form, "mnuPaste").trigger();
    EXPECT_EQ(box->toPlainText(), "select 1");
}

// Both windows' toolbars carry the buttons "cut", "copy" and "paste"; each runs its Edit item's
// command once, and a failure is shown as the item's is.
TEST_F(SharedMenuCommands, TheToolbarsClipboardButtonsRunTheEditCommandsOnce) {
    QWidget form;
    auto* bar = new QMenuBar(&form);
    AddEditMenu(*bar, MenuOwner::DatabaseWindow);
    AddHelpMenu(*bar, MenuOwner::DatabaseWindow);
    constexpr ToolbarButton buttons[] = {{"cut", "cut", "cut"}, {"copy", "copy", "copy"}, {"paste", "paste", "paste"}};
    // The toolbar must exist before ConnectSharedCommands, which is handed only the form and has
    // to find the buttons in it.
    BuildToolbar(form, buttons, 450);
    auto* box = new QPlainTextEdit(&form);
    form.show();
    box->setFocus();
    int copies = 0;
    bool fail = false;
    ConnectSharedCommands(form, *context, [&] {
        ++copies;
        if (fail) throw std::runtime_error("nothing to copy");
    });

    box->setPlainText("select 1");
    box->selectAll();
    item(form, "cut").trigger();
    EXPECT_EQ(box->toPlainText(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "select 1");
    item(form, "paste").trigger();
    // A paste connected twice would leave "select 1select 1" here.
    EXPECT_EQ(box->toPlainText(), "select 1");
    item(form, "copy").trigger();
    // A button connected both directly and through its menu item would count 2 for one click.
    EXPECT_EQ(copies, 1);
    fail = true;
    ui->expectMessage("nothing to copy");
    item(form, "copy").trigger();
    ui->verify();
    EXPECT_EQ(copies, 2);
}
