#include "dbwindow/form_sub_main.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/dlg_db_prop.h"
#include "dbwindow/node_actions.h"
#include "dbwindow/query_results.h"
#include "dbwindow/query_text.h"
#include "dbwindow/sub_main_commands.h"

#include "procedures/jet_db.h"

#include "main/command_rows.h"
#include "main/frm_about.h"
#include "main/mdi_form1.h"

#include "controls/paned_window.h"
#include "controls/stretchable.h"

#include "common/results/data_grid.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "zelk/db_alias.h"

#include "ado/connection.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

namespace tarnwick {
namespace {

constexpr const char* kDesignCaption = "SubWindow";
constexpr TwipRect kDesignGeometry{165, 450, 11670, 7230};
constexpr int kStatusBarHeightTwips = 372;
// the panes keep room for a few rows each
constexpr int kSmallestAreaTwips = 4200;
constexpr float kQueryPaneWidth = 10000;
constexpr float kResultAreaHeight = 10000;
constexpr float kStretchMargin = 50;

constexpr std::array kStatusPanels{
    StatusPanelDesign{"general", "", 1600, ""},
    StatusPanelDesign{"ResCount", "Result Count:", 3000, kLongestResultCount},
    StatusPanelDesign{"RowCount", "Record Count:", 1600, kLongestRecordCount},
    StatusPanelDesign{"dT", "", 1440, kLongestTiming},
};

}  // namespace

FormSubMain::FormSubMain(ProgramContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName("FormSubMain");
    setWindowTitle(kDesignCaption);
    buildControls();
    resize(twipsToPixels(kDesignGeometry.width), twipsToPixels(kDesignGeometry.height));
    if (auto* frame = qobject_cast<MDIForm1*>(parent))
        frame->addChild(*this).move(twipsToPixels(kDesignGeometry.left), twipsToPixels(kDesignGeometry.top));
}

FormSubMain::~FormSubMain() = default;

void FormSubMain::buildControls() {
    BuildSubMainMenus(*this);
    Toolbar1_ = &BuildSubMainToolbar(*this);
    buildStatusBar();
    buildPanes();
    connectTreeEvents();
    queryResults_ = new QueryResults(*this);
    connectCommands();
    connect(findChild<QAction*>(controlArrayName("mnuSpecInfoArray", 0)), &QAction::triggered, this,
            [this] { ShowDbProperties(); });
    connect(findChild<QAction*>("mnuClear"), &QAction::triggered, txtQuery_, &QPlainTextEdit::clear);
}

void FormSubMain::ShowDbProperties() {
    if (!dbAlias_) return;
    const std::string report = ConnectionPropertiesText();
    if (!DlgDbProp_) DlgDbProp_ = new DlgDbProp(context_, this);
    DlgDbProp_->TxtDbProp().setPlainText(QString::fromStdString(report));
    DlgDbProp_->exec();
}

void FormSubMain::buildStatusBar() {
    StatusBar1_ = &BuildStatusBar(*this, kStatusPanels, kStatusBarHeightTwips, kSmallestAreaTwips);
    StatusPanel("dT").setToolTip("performance timing");
}

void FormSubMain::buildPanes() {
    StretchMain_ = new Stretchable(context_.userInterface(), this);
    StretchMain_->setObjectName("StretchMain");
    StretchMain_->setScaleFactorWidth(1.004F);
    StretchMain_->setScaleFactorHeight(1.008F);
    setTwipGeometry(*StretchMain_, {120, 720, 11412, 6012});
    PWinMain_ = &addControl<PanedWindow>(*StretchMain_, "PWinMain", "WHOLE");
    PWinMain_->setVertical(false);
    setTwipGeometry(*PWinMain_, {240, 120, 11055, 5655});
    DBOTree_ = &addControl<DBOTree>(*PWinMain_, "DBOTree", "PaneNum=1;PaneMin=480;PaneMax=10000;");
    PWinQuery_ = &addControl<PanedWindow>(*PWinMain_, "PWinQuery", "PaneNum=2;PaneMin=720;PaneMax=50000;");
    txtQuery_ = &addControl<QPlainTextEdit>(*PWinQuery_, "txtQuery", "PaneNum=1;PaneMin=480;PaneMax=10000;");
    txtQuery_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont bold = txtQuery_->font();
    bold.setBold(true);
    txtQuery_->setFont(bold);
    StretQryRst_ = new Stretchable(context_.userInterface(), PWinQuery_);
    StretQryRst_->setObjectName("StretQryRst");
    setTag(*StretQryRst_, "PaneNum=2;PaneMin=720;PaneMax=10000");
    txtQResult_ = &addControl<QPlainTextEdit>(*StretQryRst_, "txtQResult", "WHOLE");
    txtQResult_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DataGridQuery_ = &addControl<DataGrid>(*StretQryRst_, "DataGridQuery", "WHOLE");
    // the design places of the panes, from which the pane containers share the space out
    const TwipRect tree = twipGeometry(*PWinMain_);
    setTwipGeometry(*DBOTree_, {0, 0, 3000, tree.height});
    setTwipGeometry(*PWinQuery_, {3040, 0, tree.width - 3040, tree.height});
    setTwipGeometry(*txtQuery_, {0, 0, tree.width - 3040, 1500});
    setTwipGeometry(*StretQryRst_, {0, 1540, tree.width - 3040, tree.height - 1540});
}

QLabel& FormSubMain::StatusPanel(const char* key) const { return *StatusBar1_->findChild<QLabel*>(QLatin1String(key)); }

std::string FormSubMain::TreeLevel(int depth) const {
    return depth >= 0 && depth < static_cast<int>(TreeLevels_.size()) ? TreeLevels_[depth] : std::string();
}

void FormSubMain::Initialize(std::shared_ptr<zelk::IDbAlias>& alias) {
    dbAlias_ = alias;
    // asking for a property makes the alias open its native connection; a failure there ends
    // the binding
    std::string quoteProperty = "IDENTIFIER_QUOTE_CHAR";
    IdentifierQuote_ =
        context_.engineCall().run(this, "Connecting", [&] { return dbAlias_->GetDbProperty(quoteProperty); });
    con_ = dbAlias_->GetConnection();
    // the blob files of the window's results carry its alias name
    queryResults_->useAliasFiles(dbAlias_->name());
    try {
        GenDBOTree();
        setWindowTitle(QString::fromStdString(caption()));
    } catch (...) {
        hide();
        throw;
    }
}

std::string FormSubMain::caption() const {
    std::string text = dbAlias_->name() + ": ";
    if (const std::string dsn = dbAlias_->DSN(); !dsn.empty()) text += "DSN=" + dsn;
    if (const std::string database = dbAlias_->database(); !database.empty()) text += "Database=" + database;
    return text + " DBMS= " + ConnProperty("DBMS Name");
}

void FormSubMain::ensureLoaded() {
    if (loaded_ || loading_) return;
    loading_ = true;
    Form_Load();
    loading_ = false;
    loaded_ = true;
}

void FormSubMain::Form_Load() {
    try {
        loadSteps();
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
    show();
}

void FormSubMain::loadSteps() {
    statusWriter_ = std::make_unique<StatusWriter>();
    statusWriter_->Init(this);
    Form_Resize();
    const TwipRect area = twipGeometry(*StretchMain_);
    setTwipGeometry(*PWinMain_, {0, 0, area.width - kStretchMargin, area.height - kStretchMargin});
    PWinQuery_->setVisible(true);
    setTwipWidth(*PWinQuery_, kQueryPaneWidth);
    setTwipHeight(*StretQryRst_, kResultAreaHeight);
    const TwipRect resultArea = twipGeometry(*StretQryRst_);
    setTwipGeometry(*txtQResult_, {0, 0, resultArea.width, resultArea.height});
    DataGridQuery_->hide();
    setTwipGeometry(*DataGridQuery_, {0, 0, resultArea.width, resultArea.height});
    if (IsJetServer()) {
        Jdb_ = std::make_unique<JetDB>();
        std::string path = dbAlias_->database();
        std::string message;
        Jdb_->DbOpen(path, message);
    }
    BuildPopupMenus();
    SetSwitchState("");
    for (const char* popup : {kTablePopup, kProcPopup, kViewPopup}) {
        QAction* first = findChild<QAction*>(controlArrayName(QString(popup) + "_Items", 0));
        first->setData(QStringLiteral("-1"));
    }
    auto* scriptItem = findChild<QAction*>("mnuSQLPlus");
    auto* scriptSeparator = findChild<QAction*>("OraSep");
    const bool oracle = IsOracle();
    const bool changesDatabase = IsSqlServer() || IsSybase();
    if (changesDatabase) scriptItem->setText("Change Database");
    scriptItem->setVisible(oracle || changesDatabase);
    scriptSeparator->setVisible(oracle || changesDatabase);
    findChild<QAction*>("mnuJetQuery")->setVisible(Jdb_ != nullptr);
    if (oracle) OpenOraOleDbConnection();
}

void FormSubMain::BuildPopupMenus() {
    PopupMenusReady_ = true;
    CatalogueFunctions functions;
    if (IsSybase() || IsUnknownODBC())
        functions = context_.engineCall().run(this, "Reading the driver's functions",
                                              [&] { return ReadCatalogueFunctions(*dbAlias_); });
    nodeActions_ = std::make_unique<NodeActions>(*this, context_);
    nodeActions_->BuildPopupMenus(functions);
    doNodeAction_ = [this](std::int16_t& index, std::string& action, const std::string& object) {
        nodeActions_->doNodeAction(index, action, object);
    };
    auto showDataTypes = [this] { nodeActions_->ShowDataTypes(); };
    connect(findChild<QAction*>("mnuDataType"), &QAction::triggered, this, showDataTypes);
    connect(Toolbar1_->findChild<QAction*>("dttype"), &QAction::triggered, this, showDataTypes);
}

std::string FormSubMain::PropertyName(const std::string& title) const {
    return tarnwick::PropertyName(title, FamilyOf(dbms()));
}

void FormSubMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FormSubMain::Form_Resize() { placeBetweenBars(*this, *Toolbar1_, *StatusBar1_, *StretchMain_); }

void FormSubMain::closeEvent(QCloseEvent* event) {
    // no close box: the window goes when the main window unloads it, never while an engine call
    // runs on its connection
    if (!IsUnloading(*this) || context_.engineCall().isRunning()) {
        event->ignore();
        return;
    }
    Form_Unload();
    QWidget::closeEvent(event);
}

void FormSubMain::Form_Unload() {
    hide();
    closeOraCon();
    con_.reset();
    dbAlias_.reset();
    nodeActions_.reset();
    statusWriter_.reset();
    if (Jdb_) {
        std::string message;
        Jdb_->DbClose(message);
        Jdb_.reset();
    }
}

std::string FormSubMain::ConnProperty(std::string_view name) const { return tarnwick::ConnProperty(con_.get(), name); }

std::string FormSubMain::ConnectionPropertiesText() {
    return context_.engineCall().run(this, "Reading the data source's properties", [&] {
        return tarnwick::ConnectionPropertiesText(*dbAlias_, context_.userInterface());
    });
}

std::string FormSubMain::DefaultDatabase() const {
    if (!con_) return {};
    try {
        return context_.engineCall().run(const_cast<FormSubMain*>(this), "Reading the default database",
                                         [&] { return con_->defaultDatabase(); });
    } catch (...) {
        return {};
    }
}

void FormSubMain::showMessage(const std::string& text) const { context_.userInterface().message(text); }

void FormSubMain::doExecuteQuery(const std::string& statement, const std::string& title) {
    queryResults_->doExecuteQuery(statement, title);
}
void FormSubMain::ShowRecordset(const automation::Variant& value) { queryResults_->ShowRecordset(value); }
void FormSubMain::ShowTextResult(const automation::Variant& value) { queryResults_->ShowTextResult(value); }
void FormSubMain::doNextResult() { queryResults_->doNextResult(); }
void FormSubMain::ShowMultipleResults(std::shared_ptr<automation::Collection> results, const std::string& title) {
    queryResults_->ShowMultipleResults(std::move(results), title);
}
void FormSubMain::ShowTableData(const std::string& objectName) { queryResults_->ShowTableData(objectName); }
void FormSubMain::ShowDT(const std::string& text) { queryResults_->ShowDT(text); }
const ResultCells& FormSubMain::resultCells() const { return queryResults_->resultCells(); }

}  // namespace tarnwick
