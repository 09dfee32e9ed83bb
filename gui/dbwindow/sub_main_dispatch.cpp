// The commands of a database window's menus and toolbar: which control reaches which
// operation, and the operations that live only here (filtering, sorting and saving the shown
// result, Refresh, the Access query objects, the data source's properties), with the timing
// panel of the status bar.

#include "dbwindow/sub_main_commands.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/dlg_db_prop.h"
#include "dbwindow/form_sub_main.h"
#include "dbwindow/object_tree.h"
#include "dbwindow/oracle_tools.h"
#include "dbwindow/query_results.h"

#include "main/command_rows.h"
#include "main/form_main.h"
#include "main/program_entries.h"
#include "main/shared_menus.h"

#include "common/framework/clipboard_commands.h"
#include "common/framework/form_conventions.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/results/data_grid.h"
#include "common/results/recordset_utilities.h"
#include "common/results/result_grid_commands.h"

#include "zelk/db_alias.h"

#include "ado/connection.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>

#include <utility>

namespace tarnwick {
namespace {

// The object name of the timing label: eventFilter compares watched widgets with it, and
// StatusPanel gets it as the key of the label to show or hide.
constexpr const char* kTimingPanel = "dT";
// The bottom right corner of the status bar that brings the timing panel back.
constexpr double kCornerWidthShare = 0.95;
// Both shares must be exceeded at once: on a bar 1000 wide and 20 high, a press counts right of x
// 950 and below y 16.
constexpr double kCornerHeightShare = 0.80;

}  // namespace

// The form is the QObject parent, so this object is deleted with it at the latest. The wiring runs
// right here, so the form's toolbar, menus, status bar and query box must exist before the
// commands are constructed.
SubMainCommands::SubMainCommands(FormSubMain& form) : QObject(&form), form_(form), context_(form.context()) {
    connectCommands();
}

// Controls are found by object name, so renaming one in the form cuts it off from its command. The
// method is meant to run once per object: a second run would connect the toolbar lambdas again,
// and one click would then run its command twice.
void SubMainCommands::connectCommands() {
    for (QAction* button : form_.Toolbar1().actions()) {
        if (button->isSeparator()) continue;
        // The lambda keeps its own copy of the key, because it runs long after this loop variable
        // is gone.
        const std::string key = button->objectName().toStdString();
        connect(button, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    // Menu items and the drop-down items of the toolbar's switch lead to the same method, for
    // example mnuDataV and dataV to doDataView, so a change there reaches both.
    const std::pair<const char*, std::function<void()>> items[] = {
        {"mnuJetQuery", [this] { showQueryObjects(); }},
        {"mnuSchemaV", [this] { doStructView(); }},
        {"schemaV", [this] { doStructView(); }},
        {"mnuDataV", [this] { doDataView(); }},
        {"dataV", [this] { doDataView(); }},
        {"mnuTypeHelp", [this] { doShowTypeHelp(); }},
        {"mnuSQLPlus", [this] { form_.oracleTools().mnuSQLPlus_Click(); }},
        {"mnuRefresh", [this] { doRefresh(); }},
        {"mnuFilter", [this] { doFilterResult(); }},
        {"mnuSort", [this] { doSortResult(); }},
        {"mnuSaveRes", [this] { doSaveResult(); }},
        {"mnuSaveQuery", [this] { doSaveQuery(); }},
        {"mnuLoadQuery", [this] { doLoadQuery(); }},
    };
    for (const auto& [name, command] : items) connectCommand(form_, name, command);
    ConnectSharedCommands(form_, context_, [this] { form_.queryResults().doCopy(); });
    QStatusBar& statusBar = form_.StatusBar1();
    statusBar.installEventFilter(this);
    // A press over a label is delivered to the label first, so a filter on the bar alone would not
    // see it there. Labels added to the bar after this loop are not watched.
    for (QLabel* panel : statusBar.findChildren<QLabel*>()) panel->installEventFilter(this);
    connect(form_.findChild<QAction*>(controlArrayName("mnuSpecInfoArray", 0)), &QAction::triggered, this,
            [this] { ShowDbProperties(); });
    connect(form_.findChild<QAction*>("mnuClear"), &QAction::triggered, &form_.txtQuery(), &QPlainTextEdit::clear);
}

// Runs the command whose name equals the button's object name; a key that is not in the table does
// nothing. Exceptions end here in a message, since they must not travel on through Qt's signal
// delivery.
void SubMainCommands::Toolbar1_ButtonClick(const std::string& key) {
    // "switch" acts only through its drop-down items
    const std::pair<const char*, std::function<void()>> buttons[] = {
        {"dthelp", [this] { doShowTypeHelp(); }},
        {"exe_qry", [this] { form_.queryResults().doExecuteQuery(); }},
        {"save_res", [this] { doSaveResult(); }},
        {"next_res", [this] { form_.queryResults().doNextResult(); }},
        {"clear", [this] { form_.txtQuery().clear(); }},
        {"filterR", [this] { doFilterResult(); }},
        {"sortR", [this] { doSortResult(); }},
        {"save_qry", [this] { doSaveQuery(); }},
        {"load_qry", [this] { doLoadQuery(); }},
        {"RiRoro", [this] { form_.queryResults().ShowRecordBrowser(); }},
        {"RuZuzad", [this] { form_.queryResults().ShowZiRaDuviza(); }},
    };
    try {
        for (const auto& [name, command] : buttons)
            if (key == name) {
                command();
                return;
            }
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

// The main window, if loaded, binds its filter dialog before the filter runs. Without a main
// window the binding is skipped and the grid is filtered all the same.
void SubMainCommands::doFilterResult() {
    if (FormMain* main = context_.loadedInstance<FormMain>()) main->bindFilterDialog();
    FilterGridResult(context_, form_.DataGridQuery(), form_.StatusPanel("RowCount"), kFilterConditionRefused);
}

void SubMainCommands::doSortResult() { SortGridResult(context_, form_.DataGridQuery()); }

void SubMainCommands::doSaveResult() {
    // Visibility is asked relative to the form, so the answer depends on the grid and the widgets
    // between, not on whether the window itself is on screen. With the grid hidden, nothing is
    // saved and no engine is required.
    if (!form_.DataGridQuery().isVisibleTo(&form_)) return;
    SaveGridResult(context_, form_.DataGridQuery(), context_.requireEngine());
}

// The main window does the saving, and this window only lends its query box. With no main window
// loaded the command does nothing; doLoadQuery follows the same rule.
void SubMainCommands::doSaveQuery() {
    if (FormMain* main = context_.loadedInstance<FormMain>()) main->doSaveQuery(form_.txtQuery());
}

void SubMainCommands::doLoadQuery() {
    if (FormMain* main = context_.loadedInstance<FormMain>()) main->doLoadQuery(form_.txtQuery());
}

// The order matters: the connection is first moved to the current database, then the old nodes go,
// then GenDBOTree fills the empty tree. Generating first would build it on the former default
// database. If generating fails, the old nodes are already gone.
void SubMainCommands::doRefresh() {
    HourGlassOn2 busy(context_.screenPointer());
    ObjectTree& tree = form_.objectTree();
    busy.SetForm(&form_, &tree.DBOTreeControl());
    try {
        ApplyDatabaseName();
        tree.DBOTreeControl().clearNodes();
        tree.GenDBOTree();
    } catch (const std::exception& error) {
        // The busy state ends before the message opens, so the user does not answer it under an
        // hourglass.
        busy.TurnOff();
        showMessage(ErrorDescription(error));
    }
}

// Brings the connection's default database in line with the one the data source reports. If the
// tree's default is "sales" and the source answers "stock", the default becomes "stock". It
// applies only when the tree shows catalogs and an alias is set, and a failure never stops the
// refresh.
void SubMainCommands::ApplyDatabaseName() {
    if (!form_.objectTree().ShowCatalog() || !form_.dbAlias()) return;
    try {
        std::string property = "DATABASE_NAME";
        const std::string name = context_.engineCall().run(&form_, "Reading the current database",
                                                           [&] { return form_.dbAlias()->GetDbProperty(property); });
        // An empty answer or the name already in use leaves the connection untouched.
        if (name.empty() || name == form_.objectTree().DefaultDbName()) return;
        context_.engineCall().run(&form_, "Changing the default database",
                                  [&] { form_.con()->setDefaultDatabase(name); });
    } catch (const std::exception&) {
        // the tree is then built on the database the connection has
    }
}

// Looks the entry up before calling it, so the open callback runs only for an entry that is
// present; otherwise the user gets the reason it is missing. With no main window loaded, a
// default-constructed ProgramEntries is asked instead.
void SubMainCommands::openEntry(const char* entry, const std::function<void(const ProgramEntries&)>& open) {
    const FormMain* main = context_.loadedInstance<FormMain>();
    const ProgramEntries entries = main ? main->entries() : ProgramEntries{};
    if (!entries.has(entry)) {
        showMessage(entries.missingReason(entry));
        return;
    }
    try {
        open(entries);
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

void SubMainCommands::showQueryObjects() {
    JetDB* jet = form_.Jdb();
    // The callback below dereferences this pointer, so a window without a JetDB stops here.
    if (!jet) return;
    openEntry("DlgJetQuery",
              [this, jet](const ProgramEntries& entries) { entries.DlgJetQuery(context_, form_, *jet); });
}

void SubMainCommands::ShowDbProperties() {
    if (!form_.dbAlias()) return;
    // The report is read before the dialog is touched: if reading throws, no dialog is created or
    // shown. The dialog is made on first use, then kept and refilled at each call.
    const std::string report = ConnectionPropertiesText();
    if (!DlgDbProp_) DlgDbProp_ = new DlgDbProp(context_, &form_);
    DlgDbProp_->TxtDbProp().setPlainText(QString::fromStdString(report));
    DlgDbProp_->exec();
}

std::string SubMainCommands::ConnectionPropertiesText() {
    return context_.engineCall().run(&form_, "Reading the data source's properties", [&] {
        // The callback dereferences the alias, so callers must make sure there is one, as
        // ShowDbProperties does. The namespace prefix is needed: the bare name would find this
        // member, which hides the free function.
        return tarnwick::ConnectionPropertiesText(*form_.dbAlias(), context_.userInterface());
    });
}

void SubMainCommands::startStatusWriter() {
    statusWriter_ = std::make_unique<StatusWriter>();
    statusWriter_->Init(&form_);
}

void SubMainCommands::showMessage(const std::string& text) const { context_.userInterface().message(text); }

// Handles mouse presses only. One on the timing panel is used up by returning true; the others are
// tested against the corner and then go on to their widget.
bool SubMainCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, event);
    auto* press = static_cast<QMouseEvent*>(event);
    if (watched->objectName() == kTimingPanel) {
        StatusBar1_PanelClick(kTimingPanel);
        return true;
    }
    QStatusBar& statusBar = form_.StatusBar1();
    if (watched == &statusBar) {
        StatusBar1_MouseDown(press->position().toPoint());
    } else if (auto* panel = qobject_cast<QLabel*>(watched); panel && panel->parent() == &statusBar) {
        // A label reports positions from its own corner, while the corner test wants the bar's. A
        // press at x 60 in a label that starts at 900 is tested as 960.
        StatusBar1_MouseDown(panel->mapTo(&statusBar, press->position().toPoint()));
    }
    return QObject::eventFilter(watched, event);
}

void SubMainCommands::StatusBar1_PanelClick(const std::string& key) {
    if (key == kTimingPanel) toggleTimingPanel();
}

void SubMainCommands::StatusBar1_MouseDown(const QPoint& at) {
    const QStatusBar& statusBar = form_.StatusBar1();
    if (at.x() > statusBar.width() * kCornerWidthShare && at.y() > statusBar.height() * kCornerHeightShare)
        toggleTimingPanel();
}

void SubMainCommands::toggleTimingPanel() {
    QLabel& panel = form_.StatusPanel(kTimingPanel);
    // isHidden reads the panel's own flag, so the toggle also works while the window is not on
    // screen, when isVisible would be false for a panel that was never hidden.
    panel.setVisible(panel.isHidden());
}

}  // namespace tarnwick
