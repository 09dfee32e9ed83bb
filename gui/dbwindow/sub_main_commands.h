#pragma once
// The commands of a database window as its design lays them out: the menu tree in the hidden
// menu bar "MenuBar" that the frame shows while the window is active (DB Info, Edit, Query,
// Windows, Help; the hidden Debug menu and the four hidden popup menus of the object tree), the
// toolbar "Toolbar1" with its 20 buttons, and the popup items that each DBMS gets at load.

class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace zelk {
class IDbAlias;
}

namespace tarnwick {

struct DbmsKind;

// The popup menus of the object tree and their item arrays (element 0 exists by design).
inline constexpr const char* kTablePopup = "pmnuTable";
inline constexpr const char* kViewPopup = "pmnuView";
inline constexpr const char* kProcPopup = "pmnuProc";
inline constexpr const char* kProcVersionPopup = "pmnuProcVersion";

QMenuBar& BuildSubMainMenus(QWidget& form);
QToolBar& BuildSubMainToolbar(QWidget& form);

// The popup of that name.
QMenu& PopupMenu(const QWidget& form, const char* name);

// Which of the catalogue functions behind the popup items the alias's driver has.
struct CatalogueFunctions {
    bool statistics = false;   // SQLStatistics: "Index"
    bool primaryKeys = false;  // SQLPrimaryKeys: "PrimaryKey"
    bool foreignKeys = false;  // SQLForeignKeys: "ForeignKey"
};

// Asks the alias in that order; a failing question counts as a function the driver lacks.
CatalogueFunctions ReadCatalogueFunctions(zelk::IDbAlias& alias);

// The fixed popup items of an Access window and of an other ODBC source (index, primary and
// foreign keys only where the driver has the catalogue function), and the overload items of an
// Oracle window. The object groups of the other DBMSs add their items with the groups.
void AddFixedPopupItems(QWidget& form, const DbmsKind& dbms, const CatalogueFunctions& functions);

}  // namespace tarnwick
