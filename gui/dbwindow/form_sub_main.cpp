/*
 * Forms the database window, which builds its widgets and hands the work to helper objects for the
 * tree, the results, the commands and the Oracle connection. The constructor only creates these;
 * Initialize then binds the alias and fills the tree, and ensureLoaded runs the one-time steps
 * that need a bound alias, such as sizing the panes, opening a Jet database and building the
 * popups. closeEvent undoes this when the window is unloaded. The short methods at the end pass
 * calls on to the helpers.
 */
#include "dbwindow/form_sub_main.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/node_actions.h"
#include "dbwindow/object_tree.h"
#include "dbwindow/oracle_tools.h"
#include "dbwindow/query_results.h"
#include "dbwindow/sub_main_commands.h"

#include "core/catalogues/jet_db.h"

#include "main/command_rows.h"
#include "main/frm_about.h"
#include "main/mdi_form1.h"

#include "controls/paned_window.h"
#include "controls/stretchable.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/results/data_grid.h"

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

// The panes of the window: the object tree beside the query box above the result area.
struct Panes {
    Stretchable* StretchMain = nullptr;
    PanedWindow* PWinMain = nullptr;
    DBOTree* tree = nullptr;
    PanedWindow* PWinQuery = nullptr;
    QPlainTextEdit* txtQuery = nullptr;
    Stretchable* StretQryRst = nullptr;
    QPlainTextEdit* txtQResult = nullptr;
    DataGrid* DataGridQuery = nullptr;
};

// The nesting is StretchMain, then PWinMain with the tree and PWinQuery side by side, then in
// PWinQuery the query text above StretQryRst. The latter holds the result text and the grid in the
// same space, so one has to be hidden for the other to be seen.
Panes buildPanes(QWidget& form, ui::UserInterface& userInterface) {
    Panes panes;
    panes.StretchMain = new Stretchable(userInterface, &form);
    Stretchable& main = *panes.StretchMain;
    main.setObjectName("StretchMain");
    main.setScaleFactorWidth(1.004F);
    main.setScaleFactorHeight(1.008F);
    setTwipGeometry(main, {120, 720, 11412, 6012});
    PanedWindow& whole = addControl<PanedWindow>(main, "PWinMain", "WHOLE");
    panes.PWinMain = &whole;
    whole.setVertical(false);
    setTwipGeometry(whole, {240, 120, 11055, 5655});
    panes.tree = &addControl<DBOTree>(whole, "DBOTree", "PaneNum=1;PaneMin=480;PaneMax=10000;");
    PanedWindow& query = addControl<PanedWindow>(whole, "PWinQuery", "PaneNum=2;PaneMin=720;PaneMax=50000;");
    panes.PWinQuery = &query;
    QPlainTextEdit& text = addControl<QPlainTextEdit>(query, "txtQuery", "PaneNum=1;PaneMin=480;PaneMax=10000;");
    panes.txtQuery = &text;
    text.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont bold = text.font();
    bold.setBold(true);
    text.setFont(bold);
    panes.StretQryRst = new Stretchable(userInterface, &query);
    Stretchable& results = *panes.StretQryRst;
    results.setObjectName("StretQryRst");
    setTag(results, "PaneNum=2;PaneMin=720;PaneMax=10000");
    panes.txtQResult = &addControl<QPlainTextEdit>(results, "txtQResult", "WHOLE");
    panes.txtQResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    panes.DataGridQuery = &addControl<DataGrid>(results, "DataGridQuery", "WHOLE");
    // the design places of the panes, from which the pane containers share the space out
    const TwipRect tree = twipGeometry(whole);
    setTwipGeometry(*panes.tree, {0, 0, 3000, tree.height});
    // The tree ends at 3000 and this pane starts at 3040, which leaves a gap of 40 twips; the
    // query text and the results have the same gap between 1500 and 1540. In a container of 11055
    // by 5655 this pane is 8015 wide and the results are 4115 high.
    setTwipGeometry(query, {3040, 0, tree.width - 3040, tree.height});
    setTwipGeometry(text, {0, 0, tree.width - 3040, 1500});
    setTwipGeometry(results, {0, 1540, tree.width - 3040, tree.height - 1540});
    return panes;
}

// An alias "Sales" with DSN "S1", no database and DBMS "Oracle" gives "Sales: DSN=S1 DBMS=
// Oracle"; empty parts are left out together with their labels.
std::string caption(const zelk::IDbAlias& alias, const std::string& dbmsName) {
    std::string text = alias.name() + ": ";
    if (const std::string dsn = alias.DSN(); !dsn.empty()) text += "DSN=" + dsn;
    if (const std::string database = alias.database(); !database.empty()) text += "Database=" + database;
    return text + " DBMS= " + dbmsName;
}

// The DB Info items that only some DBMSs have.
void showDbmsItems(const QWidget& form, const DbmsKind& dbms, bool jetDatabase) {
    auto* scriptItem = form.findChild<QAction*>("mnuSQLPlus");
    auto* scriptSeparator = form.findChild<QAction*>("OraSep");
    const bool oracle = dbms.isOracle();
    const bool changesDatabase = dbms.isSqlServer() || dbms.isSybase();
    // One menu item serves two purposes: it keeps its own text for Oracle, gets this one for SQL
    // Server and Sybase, and is hidden for the rest.
    if (changesDatabase) scriptItem->setText("Change Database");
    scriptItem->setVisible(oracle || changesDatabase);
    scriptSeparator->setVisible(oracle || changesDatabase);
    form.findChild<QAction*>("mnuJetQuery")->setVisible(jetDatabase);
}

}  // namespace

FormSubMain::FormSubMain(ProgramContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName("FormSubMain");
    setWindowTitle(kDesignCaption);
    BuildSubMainMenus(*this);
    Toolbar1_ = &BuildSubMainToolbar(*this);
    StatusBar1_ = &BuildStatusBar(*this, kStatusPanels, kStatusBarHeightTwips, kSmallestAreaTwips);
    StatusPanel("dT").setToolTip("performance timing");
    const Panes panes = buildPanes(*this, context_.userInterface());
    StretchMain_ = panes.StretchMain;
    PWinMain_ = panes.PWinMain;
    PWinQuery_ = panes.PWinQuery;
    txtQuery_ = panes.txtQuery;
    StretQryRst_ = panes.StretQryRst;
    txtQResult_ = panes.txtQResult;
    DataGridQuery_ = panes.DataGridQuery;
    // The helpers take this window and some of its panes by reference, so they are made after the
    // widgets exist and the pane members are set.
    objectTree_ = new ObjectTree(*this, *panes.tree);
    queryResults_ = new QueryResults(*this, *StretQryRst_);
    commands_ = new SubMainCommands(*this);
    oracleTools_ = std::make_unique<OracleTools>(*this);
    resize(twipsToPixels(kDesignGeometry.width), twipsToPixels(kDesignGeometry.height));
    // Only a main window as parent places the form in a frame of its own, and it is that frame
    // which is moved. With another parent the form stays a plain child widget.
    if (auto* frame = qobject_cast<MDIForm1*>(parent))
        frame->addChild(*this).move(twipsToPixels(kDesignGeometry.left), twipsToPixels(kDesignGeometry.top));
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
FormSubMain::~FormSubMain() = default;

// The key has to name an existing label of the status bar, because the result is dereferenced at
// once.
QLabel& FormSubMain::StatusPanel(const char* key) const { return *StatusBar1_->findChild<QLabel*>(QLatin1String(key)); }

// Has to succeed before ensureLoaded, whose steps read the alias and the DBMS kind found by the
// tree.
void FormSubMain::Initialize(std::shared_ptr<zelk::IDbAlias>& alias) {
    dbAlias_ = alias;
    // asking for a property makes the alias open its native connection; a failure there ends
    // the binding
    std::string quoteProperty = "IDENTIFIER_QUOTE_CHAR";
    objectTree_->setIdentifierQuote(
        context_.engineCall().run(this, "Connecting", [&] { return dbAlias_->GetDbProperty(quoteProperty); }));
    // the blob files of the window's results carry its alias name
    queryResults_->useAliasFiles(dbAlias_->name());
    try {
        // the tree's first look at the connection opens it; a failure there ends the binding
        objectTree_->GenDBOTree();
        // the DBMS name the tree read of the connection
        setWindowTitle(QString::fromStdString(caption(*dbAlias_, objectTree_->DbmsName())));
    } catch (...) {  // any failure is raised again after this
        hide();
        // Passes the same exception on to the caller, after the window has been taken off the
        // screen.
        throw;
    }
}

void FormSubMain::ensureLoaded() {
    // loaded_ makes later calls do nothing, and loading_ stops a call that arrives while the first
    // is still at work.
    if (loaded_ || loading_) return;
    loading_ = true;
    try {
        loadSteps();
    } catch (const std::exception& error) {
        context_.userInterface().message(ErrorDescription(error));
    }
    // Also reached after a reported failure: the window is shown and counts as loaded, and the
    // steps that were left out are not tried again.
    show();
    loading_ = false;
    loaded_ = true;
}

void FormSubMain::loadSteps() {
    commands_->startStatusWriter();
    // Has to come first, because the pane sizes below are derived from the area that StretchMain
    // gets here.
    placeBetweenBars(*this, *Toolbar1_, *StatusBar1_, *StretchMain_);
    const TwipRect area = twipGeometry(*StretchMain_);
    setTwipGeometry(*PWinMain_, {0, 0, area.width - kStretchMargin, area.height - kStretchMargin});
    PWinQuery_->setVisible(true);
    setTwipWidth(*PWinQuery_, kQueryPaneWidth);
    setTwipHeight(*StretQryRst_, kResultAreaHeight);
    // Read back after the changes above, so that the text and the grid both cover the area as it
    // now is. The grid starts hidden and leaves the text visible.
    const TwipRect resultArea = twipGeometry(*StretQryRst_);
    setTwipGeometry(*txtQResult_, {0, 0, resultArea.width, resultArea.height});
    DataGridQuery_->hide();
    setTwipGeometry(*DataGridQuery_, {0, 0, resultArea.width, resultArea.height});
    const DbmsKind dbms = objectTree_->dbms();
    if (dbms.isJetServer()) {
        // Jdb_ is set for a Jet server only; whether it is null decides below if mnuJetQuery is
        // shown and in closeEvent if there is a database to close.
        Jdb_ = std::make_unique<JetDB>(std::nullopt, &context_.userInterface());
        std::string path = dbAlias_->database();
        std::string message;
        Jdb_->DbOpen(path, message);
    }
    BuildPopupMenus();
    commands_->SetSwitchState("");
    for (const char* popup : {kTablePopup, kProcPopup, kViewPopup}) {
        // The first item of each popup is found by its object name and used directly, so it must
        // exist by this point.
        QAction* first = findChild<QAction*>(controlArrayName(QString(popup) + "_Items", 0));
        first->setData(QStringLiteral("-1"));
    }
    showDbmsItems(*this, dbms, Jdb_ != nullptr);
    if (dbms.isOracle()) oracleTools_->OpenOraOleDbConnection();
}

void FormSubMain::BuildPopupMenus() {
    objectTree_->enablePopups();
    // Stays at its default values unless the DBMS is Sybase or an unknown ODBC source, the two
    // cases where the driver is asked.
    CatalogueFunctions functions;
    const DbmsKind dbms = objectTree_->dbms();
    if (dbms.isSybase() || dbms.isUnknownODBC())
        functions = context_.engineCall().run(this, "Reading the driver's functions",
                                              [&] { return ReadCatalogueFunctions(*dbAlias_); });
    nodeActions_ = std::make_unique<NodeActions>(*this, context_);
    nodeActions_->BuildPopupMenus(functions);
    objectTree_->setNodeActionHandler([this](std::int16_t& index, std::string& action, const std::string& object) {
        // nodeActions_ is looked up when the handler runs, not when it is set, so the handler must
        // not be called once closeEvent has reset it.
        nodeActions_->doNodeAction(index, action, object);
    });
    auto showDataTypes = [this] { nodeActions_->ShowDataTypes(); };
    // The menu item and the toolbar button share one slot. Each run of this method would connect
    // them again and make one click act twice, so it belongs in the one-time load.
    connect(findChild<QAction*>("mnuDataType"), &QAction::triggered, this, showDataTypes);
    connect(Toolbar1_->findChild<QAction*>("dttype"), &QAction::triggered, this, showDataTypes);
}

void FormSubMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Needs both bars and StretchMain_, which the constructor sets before it calls resize().
    placeBetweenBars(*this, *Toolbar1_, *StatusBar1_, *StretchMain_);
}

void FormSubMain::closeEvent(QCloseEvent* event) {
    // no close box: the window goes when the main window unloads it, never while an engine call
    // runs on its connection
    if (!IsUnloading(*this) || context_.engineCall().isRunning()) {
        // Refusing the event leaves the alias, the helpers and the connections untouched, so the
        // window stays usable.
        event->ignore();
        return;
    }
    hide();
    oracleTools_->closeOraCon();
    // From here on con() returns null. Only this window's share of the alias is given up; the
    // object lives on while others hold it.
    dbAlias_.reset();
    nodeActions_.reset();
    commands_->stopStatusWriter();
    if (Jdb_) {
        std::string message;
        Jdb_->DbClose(message);
        Jdb_.reset();
    }
    QWidget::closeEvent(event);
}

std::shared_ptr<ado::Connection> FormSubMain::con() {
    // Null before Initialize and after the window has closed. Otherwise the connection is fetched
    // as an engine call, during which closeEvent refuses to close the window.
    if (!dbAlias_) return nullptr;
    return context_.engineCall().run(this, "Connecting", [&] { return dbAlias_->GetConnection(); });
}

// The DBMS kind is kept by the tree, not here, so these answers depend on what objectTree_
// currently reports.
bool FormSubMain::IsOracle() const { return objectTree_->dbms().isOracle(); }
bool FormSubMain::IsSqlServer() const { return objectTree_->dbms().isSqlServer(); }
bool FormSubMain::IsSybase() const { return objectTree_->dbms().isSybase(); }
std::shared_ptr<ado::Recordset> FormSubMain::OpenSchema(std::int16_t kind,
                                                        const std::optional<Restrictions>& restrictions) {
    return objectTree_->OpenSchema(kind, restrictions);
}
void FormSubMain::ShowRecordset(const automation::Variant& value) { queryResults_->ShowRecordset(value); }
void FormSubMain::ShowMultipleResults(std::shared_ptr<automation::Collection> results, const std::string& title) {
    // The parameter is this method's own copy of the pointer, so moving it on saves a reference
    // count change and leaves the caller's pointer intact.
    queryResults_->ShowMultipleResults(std::move(results), title);
}
void FormSubMain::doNextResult() { queryResults_->doNextResult(); }
void FormSubMain::ShowDT(const std::string& text) { queryResults_->ShowDT(text); }
void FormSubMain::OpenOraOleDbConnection() { oracleTools_->OpenOraOleDbConnection(); }
// Hands out a reference, so a caller that wants to keep the connection alive has to copy the
// shared_ptr.
const std::shared_ptr<ado::Connection>& FormSubMain::OraCon() const { return oracleTools_->OraCon(); }
bool FormSubMain::OraConTried() const { return oracleTools_->OraConTried(); }
const std::string& FormSubMain::OraConFailure() const { return oracleTools_->OraConFailure(); }
const std::string& FormSubMain::OverloadNo() const { return oracleTools_->OverloadNo(); }

}  // namespace tarnwick
