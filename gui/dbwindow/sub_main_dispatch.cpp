// The commands of a database window's menus and toolbar: which control reaches which
// operation, and the operations that live only here (filtering, sorting and saving the shown
// result, Refresh, the Access query objects), with the timing panel of the
// status bar.

#include "dbwindow/form_sub_main.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/query_results.h"

#include "main/command_rows.h"
#include "main/form_main.h"
#include "main/program_entries.h"
#include "main/shared_menus.h"

#include "common/framework/clipboard_commands.h"
#include "common/results/data_grid.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/results/recordset_utilities.h"
#include "common/results/result_grid_commands.h"
#include "common/framework/shared_procedures.h"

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

constexpr const char* kTimingPanel = "dT";
// The bottom right corner of the status bar that brings the timing panel back.
constexpr double kCornerWidthShare = 0.95;
constexpr double kCornerHeightShare = 0.80;

}  // namespace

void FormSubMain::connectCommands() {
    for (QAction* button : Toolbar1_->actions()) {
        if (button->isSeparator()) continue;
        const std::string key = button->objectName().toStdString();
        connect(button, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    const std::pair<const char*, std::function<void()>> items[] = {
        {"mnuJetQuery", [this] { showQueryObjects(); }},
        {"mnuSchemaV", [this] { doStructView(); }},
        {"schemaV", [this] { doStructView(); }},
        {"mnuDataV", [this] { doDataView(); }},
        {"dataV", [this] { doDataView(); }},
        {"mnuTypeHelp", [this] { doShowTypeHelp(); }},
        {"mnuSQLPlus", [this] { mnuSQLPlus_Click(); }},
        {"mnuRefresh", [this] { doRefresh(); }},
        {"mnuFilter", [this] { doFilterResult(); }},
        {"mnuSort", [this] { doSortResult(); }},
        {"mnuSaveRes", [this] { doSaveResult(); }},
        {"mnuSaveQuery", [this] { doSaveQuery(); }},
        {"mnuLoadQuery", [this] { doLoadQuery(); }},
    };
    for (const auto& [name, command] : items) connectCommand(*this, name, command);
    ConnectEditAndHelpItems(*this, context_, [this] { queryResults_->doCopy(); });
    StatusBar1_->installEventFilter(this);
    for (QLabel* panel : StatusBar1_->findChildren<QLabel*>()) panel->installEventFilter(this);
}

void FormSubMain::Toolbar1_ButtonClick(const std::string& key) {
    // "switch" acts only through its drop-down items
    const std::pair<const char*, std::function<void()>> buttons[] = {
        {"cut", [this] { EditCut(context_, *this); }},
        {"paste", [this] { EditPaste(*this); }},
        {"copy", [this] { queryResults_->doCopy(); }},
        {"dthelp", [this] { doShowTypeHelp(); }},
        {"exe_qry", [this] { doExecuteQuery(); }},
        {"save_res", [this] { doSaveResult(); }},
        {"next_res", [this] { doNextResult(); }},
        {"clear", [this] { txtQuery_->clear(); }},
        {"filterR", [this] { doFilterResult(); }},
        {"sortR", [this] { doSortResult(); }},
        {"save_qry", [this] { doSaveQuery(); }},
        {"load_qry", [this] { doLoadQuery(); }},
        {"RiRoro", [this] { queryResults_->ShowRecordBrowser(); }},
        {"RuZuzad", [this] { queryResults_->ShowZiRaDuviza(); }},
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

void FormSubMain::doFilterResult() {
    if (FormMain* main = context_.loadedInstance<FormMain>()) main->bindFilterDialog();
    FilterGridResult(context_, *DataGridQuery_, StatusPanel("RowCount"), kFilterConditionRefused);
}

void FormSubMain::doSortResult() { SortGridResult(context_, *DataGridQuery_); }

void FormSubMain::doSaveResult() {
    if (!DataGridQuery_->isVisibleTo(this)) return;
    SaveGridResult(context_, *DataGridQuery_, context_.requireEngine());
}

void FormSubMain::doSaveQuery() {
    if (FormMain* main = context_.loadedInstance<FormMain>()) main->doSaveQuery(*txtQuery_);
}

void FormSubMain::doLoadQuery() {
    if (FormMain* main = context_.loadedInstance<FormMain>()) main->doLoadQuery(*txtQuery_);
}

void FormSubMain::doRefresh() {
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(this, DBOTree_);
    try {
        ApplyDatabaseName();
        DBOTree_->clearNodes();
        GenDBOTree();
    } catch (const std::exception& error) {
        busy.TurnOff();
        showMessage(ErrorDescription(error));
    }
}

void FormSubMain::ApplyDatabaseName() {
    if (!ShowCatalog_ || !con_) return;
    try {
        std::string property = "DATABASE_NAME";
        const std::string name = context_.engineCall().run(this, "Reading the current database",
                                                           [&] { return dbAlias_->GetDbProperty(property); });
        if (name.empty() || name == DefaultDbName_) return;
        context_.engineCall().run(this, "Changing the default database", [&] { con_->setDefaultDatabase(name); });
    } catch (const std::exception&) {
        // the tree is then built on the database the connection has
    }
}

// Opens the program entry of that name, or tells why it is not there.
void FormSubMain::openEntry(const char* entry, const std::function<void(const ProgramEntries&)>& open) {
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

void FormSubMain::showQueryObjects() {
    if (!Jdb_) return;
    openEntry("DlgJetQuery", [this](const ProgramEntries& entries) { entries.DlgJetQuery(context_, *this, *Jdb_); });
}

bool FormSubMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(watched, event);
    auto* press = static_cast<QMouseEvent*>(event);
    if (watched->objectName() == kTimingPanel) {
        StatusBar1_PanelClick(kTimingPanel);
        return true;
    }
    if (watched == StatusBar1_) {
        StatusBar1_MouseDown(press->position().toPoint());
    } else if (auto* panel = qobject_cast<QLabel*>(watched); panel && panel->parent() == StatusBar1_) {
        StatusBar1_MouseDown(panel->mapTo(StatusBar1_, press->position().toPoint()));
    }
    return QWidget::eventFilter(watched, event);
}

void FormSubMain::StatusBar1_PanelClick(const std::string& key) {
    if (key == kTimingPanel) toggleTimingPanel();
}

void FormSubMain::StatusBar1_MouseDown(const QPoint& at) {
    if (at.x() > StatusBar1_->width() * kCornerWidthShare && at.y() > StatusBar1_->height() * kCornerHeightShare)
        toggleTimingPanel();
}

void FormSubMain::toggleTimingPanel() {
    QLabel& panel = StatusPanel(kTimingPanel);
    panel.setVisible(panel.isHidden());
}

}  // namespace tarnwick
