#pragma once
// Menus and toolbars built from tables of rows, as the windows' designs list them: each item a
// QAction named after its menu control (a submenu is a QMenu of that name whose menu action
// bears the name too; separators are named actions as well), each toolbar button a QAction
// named after its key, with its tool tip and its picture from the image list.

#include <initializer_list>
#include <span>

class QMenu;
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

}  // namespace tarnwick
