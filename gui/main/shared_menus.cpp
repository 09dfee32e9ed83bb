/*
 * Builds the Edit and Help menus for either kind of window and connects the commands both kinds
 * share. The names given to the rows are the ones ConnectSharedCommands passes to connectCommand,
 * so a renamed item has to be changed in both places. Each shared command goes through
 * ReportedCommand, which turns an exception into a message.
 */
#include "main/shared_menus.h"

#include "main/command_rows.h"
#include "main/frm_about.h"
#include "main/outside_programs.h"

#include "common/framework/clipboard_commands.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "zelk/engine_errors.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <utility>

namespace tarnwick {

void AddEditMenu(QMenuBar& bar, MenuOwner owner) {
    QMenu& menu = addMenu(bar, "mnuEdit", "Edit");
    addRows(menu, {{"mnuCut", "Cut"}, {"mnuCopy", "Copy"}, {"mnuPaste", "Paste"}});
    if (owner == MenuOwner::MainWindow)
        addRows(menu, {
                          submenu("mnuCopyRstFormat", "Copy Recordset As"),
                          {"mnuHTMLFormat", "HTML format"},
                          {"mnuFixTextFormat", "Fixed Width Text"},
                          {"mnuVarTextFormat", "Delimited Text"},
                          endSubmenu(),
                      });
    bar.addMenu(&menu);
}

void AddHelpMenu(QMenuBar& bar, MenuOwner owner) {
    QMenu& menu = addMenu(bar, "mnuHelp", "Help");
    addRows(menu, {{"mnuGenH", "General Help"}, {"mnuSynH", "Quick Start Guide"}});
    if (owner == MenuOwner::DatabaseWindow) {
        addRows(menu, {{"mnuIndexH", "Help Index"}});
        // The row has to be added first: findChild gives null for a name that does not exist yet,
        // and the result is used at once.
        menu.findChild<QAction*>("mnuIndexH")->setVisible(false);
    }
    addRows(menu, {{"mnuAbout", "About"}});
    if (owner == MenuOwner::MainWindow) addRows(menu, {{"mnuAppPath", "Show App Path"}});
    bar.addMenu(&menu);
}

std::function<void()> ReportedCommand(ProgramContext& context, std::function<void()> command) {
    // The command is moved into the returned function, which owns it from then on; context is only
    // referred to and must outlive every connection made with the result.
    return [&context, command = std::move(command)] {
        try {
            command();
        } catch (const std::exception& error) {
            context.userInterface().message(ErrorDescription(error));
        } catch (...) {  // nothing may leave a menu command into Qt
            // No exception object is at hand in this branch, so the description is asked for
            // without one.
            context.userInterface().message(zelk::CurrentErrorDescription());
        }
    };
}

void ConnectSharedCommands(QWidget& form, ProgramContext& context, std::function<void()> copy) {
    const auto helpPage = [&context](const char* page) {
        // Only the pointer to the page name is copied, so its text must last as long as the
        // connected command.
        return [&context, page] {
            ShowHelpPage(context.watchedPrograms(), context.sharedUserInterface(), context.programDir(), page);
        };
    };
    const std::function<void()> cut = [&context, &form] { EditCut(context, form); };
    const std::function<void()> paste = [&form] { EditPaste(form); };
    // Menu item and toolbar button share one function, so both act alike. The functions refer to
    // form and context, which must still exist when a command runs.
    const std::pair<const char*, std::function<void()>> items[] = {
        {"mnuCut", cut},
        {"cut", cut},
        {"mnuCopy", copy},
        {"copy", copy},
        {"mnuPaste", paste},
        {"paste", paste},
        {"mnuGenH", helpPage(kGeneralHelpPage)},
        {"mnuSynH", helpPage(kQuickStartPage)},
        {"mnuAbout", [&context, &form] { ShowAboutBox(context, &form); }},
    };
    for (const auto& [name, command] : items) connectCommand(form, name, ReportedCommand(context, command));
}

}  // namespace tarnwick
