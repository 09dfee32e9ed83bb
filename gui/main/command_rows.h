#pragma once
// Menus, toolbars and status bars built from tables of rows, as the windows' designs list them: each item a
// QAction named after its menu control (a submenu is a QMenu of that name whose menu action
// bears the name too; separators are named actions as well), each toolbar button a QAction
// named after its key, with its tool tip and its picture from the image list.

#include <functional>
#include <initializer_list>
#include <span>

class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;

namespace tarnwick {

// One row of a menu: an item, a separator (caption "-"), or the start of a submenu whose items
// follow until its end row.
struct MenuRow {
    enum Kind { Item, Submenu, EndSubmenu };
    const char* name;
    const char* caption;
    const char* entry = nullptr;  // the program entry the item calls
    Kind kind = Item;
};

inline constexpr const char* kSeparator = "-";

MenuRow submenu(const char* name, const char* caption);
MenuRow endSubmenu();

// A menu of that name and caption (tool tips shown), not yet placed.
QMenu& addMenu(QWidget& parent, const char* name, const char* caption);
void addRows(QMenu& top, std::initializer_list<MenuRow> rows);

// Every action of the form of that name (a menu item, and the toolbar button that shares its
// command) runs command when triggered, while the form lives.
void connectCommand(QWidget& form, const char* name, const std::function<void()>& command);

// The menu "Windows" of a child window of the frame: a separator and WindowArray(0), the main
// window's item.
void addWindowsMenu(QMenuBar& bar);

// The dynamic properties of a toolbar button: its key and its image key.
inline constexpr const char* kButtonKeyProperty = "Key";
inline constexpr const char* kButtonImageProperty = "Image";

struct ToolbarButton {
    const char* key;
    const char* toolTip;  // none for a separator
    const char* image;
    const char* entry = nullptr;  // the program entry the button calls
};

// The form's toolbar "Toolbar1" of that height with the buttons in order.
QToolBar& BuildToolbar(QWidget& form, std::span<const ToolbarButton> buttons, int heightTwips);

// One panel of a status bar: a label named after its key, with its text (also its tool tip) and
// width; a panel with a longest text ("" for a panel whose text may be cut) may narrow down to
// that text's width when the window is narrow, and is never narrower.
struct StatusPanelDesign {
    const char* key;
    const char* text;
    int widthTwips;
    const char* longest = nullptr;
};

// The longest counts and timing that the panels show: ten digits, and a day's timing.
inline constexpr const char* kLongestResultCount = "Result Count: 9999999999 of 9999999999";
inline constexpr const char* kLongestRecordCount = "Record Count: 9999999999";
inline constexpr const char* kLongestTiming = "dt: 23hr 59min 59sec 999ms";

// The form's status bar "StatusBar1" of that height with the panels in order; the form is never
// narrower than the panels' least widths, so that each shows its longest text whole, nor lower
// than its toolbar (built before) and status bar with smallestAreaTwips between them.
QStatusBar& BuildStatusBar(QWidget& form, std::span<const StatusPanelDesign> panels, int heightTwips,
                           int smallestAreaTwips);

// The toolbar across the top of the form, the status bar across its bottom, and the working area
// between them (no height when the two leave none).
void placeBetweenBars(QWidget& form, QToolBar& toolbar, QStatusBar& statusBar, QWidget& area);

}  // namespace tarnwick
