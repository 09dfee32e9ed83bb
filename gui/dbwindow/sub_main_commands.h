#pragma once
// The commands of a database window as its design lays them out: the menu tree in the hidden
// menu bar "MenuBar" that the frame shows while the window is active (DB Info, Edit, Query,
// Windows, Help; the hidden Debug menu and the four hidden popup menus of the object tree), the
// toolbar "Toolbar1" with its 20 buttons, and the popup items that each DBMS gets at load.
// SubMainCommands, a part of the window, connects them to their operations.

#include "dbwindow/popup_plan.h"

#include "common/results/status_writer.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QPoint;
class QToolBar;
class QWidget;

namespace zelk {
class IDbAlias;
}

namespace tarnwick {

class DlgDbProp;
class FormSubMain;
class ProgramContext;
struct ProgramEntries;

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

// Which control of a database window reaches which operation, and the operations that live
// only here: filtering, sorting and saving the shown result, saving and loading the query,
// Refresh, the Access query objects, the data source's properties, the struct/data switch, the
// status bar's timing panel and the writer of its captions.
class SubMainCommands : public QObject {
public:
    // Connects the window's menus, toolbar and status bar, which are built; a child of form.
    explicit SubMainCommands(FormSubMain& form);

    // The toolbar button of that key; an error of its operation is shown.
    void Toolbar1_ButtonClick(const std::string& key);
    // Filter, sort or save the shown recordset; nothing while the text box shows the result.
    void doFilterResult();
    void doSortResult();
    void doSaveResult();
    // The query box saved under a name of the user's, or replaced by a saved query.
    void doSaveQuery();
    void doLoadQuery();
    // The alias's current database made the connection's default, then the tree built again.
    void doRefresh();
    void ApplyDatabaseName();
    // Opens the program entry of that name, or tells why it is not there.
    void openEntry(const char* entry, const std::function<void(const ProgramEntries&)>& open);

    // DB Info > "Database Property": the report of the data source in its dialog, modal.
    void ShowDbProperties();
    std::string ConnectionPropertiesText();

    // --- the struct/data switch (switch_view.cpp)
    // "" switches it off, an object name arms it for that object, "DONE" marks its data shown.
    void SetSwitchState(const std::string& name);
    void SetStructViewState();
    void SetDataViewState();
    void doStructView();
    void doDataView();
    const std::string& SwitchTarget() const { return SwitchTarget_; }
    // The data-type help dialog of the program, shown modeless.
    void doShowTypeHelp();

    // The writer of the status bar's captions, from load to unload; none outside.
    StatusWriter* statusWriter() const { return statusWriter_.get(); }
    void startStatusWriter();
    void stopStatusWriter() { statusWriter_.reset(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectCommands();
    void showQueryObjects();
    void StatusBar1_PanelClick(const std::string& key);
    void StatusBar1_MouseDown(const QPoint& at);
    void toggleTimingPanel();
    void showMessage(const std::string& text) const;

    FormSubMain& form_;
    ProgramContext& context_;
    std::string SwitchTarget_;
    std::unique_ptr<StatusWriter> statusWriter_;
    DlgDbProp* DlgDbProp_ = nullptr;
};

}  // namespace tarnwick
