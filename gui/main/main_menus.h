#pragma once
// The main window's menu tree: Management, Edit, Data Service, Query, Job, Windows and Help,
// each item a QAction named after its menu control (a submenu is a QMenu of that name whose
// menu action bears the name too; separators are named actions as well). The tree lies in a
// hidden QMenuBar "MenuBar" of the window, which the frame shows while the window is active.
// At load every item is visible and enabled, without shortcut or check mark.

#include <string>

class QMenuBar;
class QWidget;

namespace tarnwick {

struct ProgramEntries;

// The dynamic property of an item or button that names the program entry it calls.
inline constexpr const char* kEntryProperty = "Entry";
// The tool tip an item or button has by design, kept beside the one that names a missing entry.
inline constexpr const char* kDesignToolTipProperty = "DesignToolTip";

QMenuBar& BuildMainMenus(QWidget& form);

// The menu states of the alias list, the state word compared in lower case: "no_alias"
// disables the Query and Data Service menus and the items "Save WkSpace" and "Remove Alias"
// and enables the Edit menu; "has_alias" enables those menus and items again; any other word
// changes nothing. The toolbar is not touched.
void ApplyMenuState(QWidget& form, const std::string& state);

// Every item and button of the form that calls a program entry: enabled when the entry is
// filled, else disabled with the reason in its tool tip.
void ApplyProgramEntries(QWidget& form, const ProgramEntries& entries);

}  // namespace tarnwick
