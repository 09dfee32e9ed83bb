#pragma once
// The commands of a database window as its design lays them out: the menu tree in the hidden
// menu bar "MenuBar" that the frame shows while the window is active (DB Info, Edit, Query,
// Windows, Help; the hidden Debug menu and the four hidden popup menus of the object tree), the
// toolbar "Toolbar1" with its 20 buttons, and the popup items that each DBMS gets at load.

#include "dbwindow/popup_plan.h"

#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace zelk {
class IDbAlias;
}

namespace tarnwick {


// The popup menus of the object tree and their item arrays (element 0 exists by design).
inline constexpr const char* kTablePopup = "pmnuTable";
inline constexpr const char* kViewPopup = "pmnuView";
inline constexpr const char* kProcPopup = "pmnuProc";
inline constexpr const char* kProcVersionPopup = "pmnuProcVersion";

QMenuBar& BuildSubMainMenus(QWidget& form);
QToolBar& BuildSubMainToolbar(QWidget& form);

// The popup of that name.
QMenu& PopupMenu(const QWidget& form, const char* name);

// Asks the alias in that order; a failing question counts as a function the driver lacks.
CatalogueFunctions ReadCatalogueFunctions(zelk::IDbAlias& alias);

// Appends the plan's items to the popups and its entries to the DB Info menu after "Database
// Property"; returns the new entries, in order.
std::vector<QAction*> ApplyPopupPlan(QWidget& form, const PopupPlan& plan);

}  // namespace tarnwick
