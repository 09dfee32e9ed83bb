#pragma once
// The Edit and Help menus that the main window and the database windows both carry, and the
// clipboard buttons of both toolbars: built or dispatched here for both. Each item is a QAction
// named after its menu control, each button one named after its key, as the other items and
// buttons of the windows are (see command_rows.h).

#include <functional>

class QMenuBar;
class QWidget;

namespace tarnwick {

class ProgramContext;

enum class MenuOwner { MainWindow, DatabaseWindow };

// "Edit": Cut, Copy, Paste; the main window's also has the submenu "Copy Recordset As" with
// its three formats.
void AddEditMenu(QMenuBar& bar, MenuOwner owner);

// "Help": General Help, Quick Start Guide, About; the database window's has the hidden item
// "Help Index" before About, the main window's ends with "Show App Path".
void AddHelpMenu(QMenuBar& bar, MenuOwner owner);

// The command wrapped so that a failure it does not show itself is shown on the program's
// interface, and the window stays as it was.
std::function<void()> ReportedCommand(ProgramContext& context, std::function<void()> command);

// Cut, Copy and Paste of the form's Edit menu and of its toolbar (the buttons "cut", "copy"
// and "paste"), and General Help, Quick Start Guide and About of its Help menu run their
// commands, each reported; copy is the form's own Copy. The items and buttons that only one
// window has are connected by that window.
void ConnectSharedCommands(QWidget& form, ProgramContext& context, std::function<void()> copy);

}  // namespace tarnwick
