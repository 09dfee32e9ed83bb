/*
 * Builds a database window's menus, toolbar and popup menus, and later adds the entries that
 * depend on the DBMS. The parts are tied together by object names: builders set them, and later
 * steps find the actions and menus by searching the form. BuildSubMainMenus must therefore run
 * before ApplyPopupPlan, which looks up the popups and the "Database Property" entry it created.
 * Renaming an item here breaks those lookups without a compile error.
 */
#include "dbwindow/sub_main_commands.h"

#include "main/command_rows.h"
#include "main/mdi_form1.h"
#include "main/shared_menus.h"

#include "common/framework/form_conventions.h"
#include "common/framework/shared_procedures.h"
#include "common/framework/win_menu.h"

#include "zelk/db_alias.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace tarnwick {
namespace {

// At 1440 twips to the inch this is 0.375 inch, or 36 pixels at 96 dpi.
constexpr int kToolbarHeightTwips = 540;

// The first string of a row is the key under which the button is found again, such as "switch" for
// the drop-down and "next_res" for stepping through results. Separator rows carry a key but no
// other text.
constexpr std::array kButtons{
    ToolbarButton{"switch", "switch table/query pane", "switch"},
    ToolbarButton{"dttype", "view data type supported ", "supportTP"},
    ToolbarButton{"dthelp", "view code/name mapping for data type  ", "helpTP"},
    ToolbarButton{"sep1", nullptr, nullptr},
    ToolbarButton{"cut", "cut to cliperboard", "cut"},
    ToolbarButton{"copy", "copy to clipboard", "copy"},
    ToolbarButton{"paste", "paste from clipboard", "paste"},
    ToolbarButton{"sep2", nullptr, nullptr},
    ToolbarButton{"clear", "clear query text", "clear"},
    ToolbarButton{"exe_qry", "execute query", "exeQ"},
    ToolbarButton{"save_qry", "save query", "saveQ"},
    ToolbarButton{"load_qry", "load query ", "loadQ"},
    ToolbarButton{"sep3", nullptr, nullptr},
    ToolbarButton{"next_res", "next result ", "nextR"},
    ToolbarButton{"filterR", "filt result", "filter"},
    ToolbarButton{"sortR", "sort result", "sort"},
    ToolbarButton{"save_res", "save result", "saveR"},
    ToolbarButton{"sep4", nullptr, nullptr},
    ToolbarButton{"RiRoro", "record browser", "EzR"},
    ToolbarButton{"RuZuzad", "EZ database writer", "EzW"},
};

// The result is dereferenced unchecked, so the name must belong to an action already built under
// the form.
QAction& item(const QWidget& form, const char* name) { return *form.findChild<QAction*>(QLatin1String(name)); }

// With disable set, the action stays disabled even if something makes it visible again later.
void hide(const QWidget& form, const char* name, bool disable = false) {
    QAction& action = item(form, name);
    action.setVisible(false);
    if (disable) action.setEnabled(false);
}

void addDbInfoMenu(QMenuBar& bar) {
    QMenu& menu = addMenu(bar, "mnuAction", "DB Info");
    addRows(menu, {
                      {"mnuDataType", "Data Type Supported"},
                      {"mnuTypeHelp", "Data Type Definition"},
                      {"mnuTable", "Table Structure"},
                      {"mnuProcInfo", "Procedure Params"},
                      submenu("mnuSwitch", "Switch"),
                      {"mnuSchemaV", "Struct View "},
                      {"mnuDataV", "Data View"},
                      endSubmenu(),
                  });
    // Added apart from the rows around it because it is element 0 of a control array and needs an
    // indexed name. Its place matters too: ApplyPopupPlan inserts the DBMS entries directly after
    // it.
    menu.addAction("Database Property")->setObjectName(controlArrayName("mnuSpecInfoArray", 0));
    addRows(menu, {
                      {"mnuJetQuery", "Query Objects"},
                      {"sepDbInfo", kSeparator},
                      {"mnuSQLPlus", "Run Script File"},
                      {"OraSep", kSeparator},
                      {"mnuRefresh", "Refresh"},
                  });
    bar.addMenu(&menu);
}

void addQueryMenu(QMenuBar& bar) {
    QMenu& menu = addMenu(bar, "mnuQueryMenu", "Query");
    addRows(menu, {
                      {"mnuClear", "New Query"},
                      {"mnuExecute", "Execute Query"},
                      {"mnuRiRoro", "Record Browser"},
                      {"mnuRuZuzad", "Zi RaDuviza"},
                      {"mnuFilter", "Filtering Result"},
                      {"mnuSort", "Sorting Result"},
                      {"mnuNextRes", "Next Result"},
                      {"mnuSaveRes", "Save Result"},
                      {"mnuSaveQuery", "Save Query"},
                      {"mnuLoadQuery", "Load Query"},
                  });
    bar.addMenu(&menu);
}

// The menu is built in full but hidden and disabled through its menu action, which stands for its
// title in the bar.
void addDebugMenu(QMenuBar& bar) {
    QMenu& menu = addMenu(bar, "mnuCString", "Debug");
    addRows(menu, {{"mnuDebug1", "Debug 1"}, {"mnuDebug2", "DeBug 2"}});
    bar.addMenu(&menu);
    menu.menuAction()->setVisible(false);
    menu.menuAction()->setEnabled(false);
}

// A hidden top-level menu that the object tree opens as a popup, with element 0 of its items.
void addPopup(QMenuBar& bar, const char* name, const char* firstItem) {
    QMenu& menu = addMenu(bar, name, name);
    // For kTablePopup the array is "pmnuTable_Items"; addItems builds the same name when it
    // appends to it, so the two must agree.
    menu.addAction(QString::fromLatin1(firstItem))->setObjectName(controlArrayName(QString(name) + "_Items", 0));
    bar.addMenu(&menu);
    menu.menuAction()->setVisible(false);
}

void addSwitchDropDown(QToolBar& toolbar) {
    QAction& button = *toolbar.findChild<QAction*>("switch");
    auto* menu = new QMenu(&toolbar);
    menu->setObjectName("switchMenu");
    menu->addAction("Struct View")->setObjectName("schemaV");
    menu->addAction("Data View")->setObjectName("dataV");
    button.setMenu(menu);
    // Splits the button: a click on its face still triggers the switch, while the arrow beside it
    // opens the two views. The setting belongs to the tool button, not the action, so the widget
    // has to be fetched from the toolbar.
    if (auto* tool = qobject_cast<QToolButton*>(toolbar.widgetForAction(&button)))
        tool->setPopupMode(QToolButton::MenuButtonPopup);
}

// Appends to the array that addPopup began with element 0. Each item's tag travels with it as
// decimal text, so tag 5 becomes "5".
void addItems(QWidget& form, const char* popup, const std::vector<PopupItem>& items) {
    QMenu& menu = PopupMenu(form, popup);
    const QString array = QString(popup) + "_Items";
    for (const PopupItem& item : items)
        AddMenuArrayItem(menu, array, QString::fromStdString(item.caption), QString::number(item.tag));
}

// The driver's message is dropped, since the callers need only yes or no.
bool driverHas(zelk::IDbAlias& alias, const char* function) {
    std::string message;
    try {
        return alias.IsOdbcFunOk(function, message);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// The bar is a child of the form and starts hidden. The hide calls come last because they find
// their actions by name, which works only after the menus holding them are built.
QMenuBar& BuildSubMainMenus(QWidget& form) {
    auto* bar = new QMenuBar(&form);
    bar->setObjectName(kMenuBarName);
    bar->hide();
    addDbInfoMenu(*bar);
    AddEditMenu(*bar, MenuOwner::DatabaseWindow);
    addQueryMenu(*bar);
    addWindowsMenu(*bar);
    AddHelpMenu(*bar, MenuOwner::DatabaseWindow);
    addDebugMenu(*bar);
    addPopup(*bar, kTablePopup, "Columns");
    addPopup(*bar, kViewPopup, "Columns");
    addPopup(*bar, kProcPopup, "Arguments");
    addPopup(*bar, kProcVersionPopup, "Overload No");
    // Of the four entries hidden here, this is the only one that is also disabled.
    hide(form, "mnuTypeHelp", true);
    hide(form, "mnuTable");
    hide(form, "mnuProcInfo");
    hide(form, "mnuSwitch");
    return *bar;
}

// The drop-down is attached after the buttons are built, because it looks up the "switch" action
// in the finished toolbar.
QToolBar& BuildSubMainToolbar(QWidget& form) {
    QToolBar& toolbar = BuildToolbar(form, kButtons, kToolbarHeightTwips);
    addSwitchDropDown(toolbar);
    return toolbar;
}

// The popup must exist: the pointer found is dereferenced without a check.
QMenu& PopupMenu(const QWidget& form, const char* name) { return *form.findChild<QMenu*>(QLatin1String(name)); }

// Each function is asked for separately, so one failing question leaves the other answers intact.
CatalogueFunctions ReadCatalogueFunctions(zelk::IDbAlias& alias) {
    CatalogueFunctions functions;
    functions.statistics = driverHas(alias, "SQLStatistics");
    functions.primaryKeys = driverHas(alias, "SQLPrimaryKeys");
    functions.foreignKeys = driverHas(alias, "SQLForeignKeys");
    return functions;
}

// Meant for one call per form: a second call would append the popup items again and give new
// entries names already in use, since their numbering restarts at 1.
std::vector<QAction*> ApplyPopupPlan(QWidget& form, const PopupPlan& plan) {
    addItems(form, kTablePopup, plan.table);
    addItems(form, kViewPopup, plan.view);
    addItems(form, kProcPopup, plan.proc);
    addItems(form, kProcVersionPopup, plan.procVersion);
    QAction& propertyEntry = *form.findChild<QAction*>(controlArrayName("mnuSpecInfoArray", 0));
    // QMenu::addAction made the entry a child of its menu, so the parent leads back to the DB Info
    // menu.
    QMenu& dbInfo = *qobject_cast<QMenu*>(propertyEntry.parent());
    const QList<QAction*> all = dbInfo.actions();
    // Taken once, before inserting. Each new entry goes in front of this same action, which keeps
    // the plan's order: captions A and B give Database Property, A, B, Query Objects. If nothing
    // followed the entry, value() would give null and insertAction would append.
    QAction* before = all.value(all.indexOf(&propertyEntry) + 1);
    std::vector<QAction*> entries;
    for (const std::string& caption : plan.specInfoEntries) {
        auto* entry = new QAction(QString::fromStdString(caption), &dbInfo);
        // Numbering starts at 1, as element 0 is "Database Property". The entry at position 0 of
        // the returned vector is thus element 1, which is why mnuSpecInfoArray_Click subtracts 1.
        entry->setObjectName(controlArrayName("mnuSpecInfoArray", static_cast<int>(entries.size() + 1)));
        dbInfo.insertAction(before, entry);
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace tarnwick
