#pragma once
// The database window: one child window of the frame per alias that connected, without a close
// box. Its left pane is the object tree of the alias's catalogue, its right pane a query box
// above a result area that shows either text or a recordset grid; its menus, toolbar and status
// bar carry the per-DBMS catalogue views and tools. Initialize binds it to its alias, builds
// the tree (the window loads at the first control the build touches, once the DBMS is known)
// and sets the caption, which stays unchanged for the life of the window.

#include "dbwindow/dbms_kind.h"
#include "dbwindow/schema_rowsets.h"

#include "main/database_window.h"

#include "common/results/status_writer.h"

#include "automation/collection.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class QCloseEvent;
class QLabel;
class QMenu;
class QPoint;
class QPlainTextEdit;
class QResizeEvent;
class QStatusBar;
class QToolBar;
class QTreeWidgetItem;

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace tarnwick {

class DataGrid;
class DBOTree;
class DlgDbProp;
class JetDB;
struct ProgramEntries;
class NodeActions;
class PanedWindow;
class ProgramContext;
class QueryResults;
class ResultCells;
class Stretchable;

// The window's two flags of stored-procedure execution, false when the window opens: whether an
// empty parameter refresh is believed (once a refresh on this window has yielded parameters),
// and whether reading the connection's "Multiple Results" failed.
struct ProcedureFlags {
    bool refreshTrusted = false;
    bool multipleResultsFailed = false;
};

class FormSubMain : public QWidget, public DatabaseWindow {
public:
    // A child window of the frame when parent is the program's frame; not yet loaded.
    FormSubMain(ProgramContext& context, QWidget* parent);
    ~FormSubMain() override;

    // --- DatabaseWindow
    QWidget& form() override { return *this; }
    void Initialize(std::shared_ptr<zelk::IDbAlias>& alias) override;
    bool IsOracle() const override { return dbms().isOracle(); }

    // --- DBMS tests on DbmsName
    bool IsJetServer() const { return dbms().isJetServer(); }
    bool IsSqlServer() const { return dbms().isSqlServer(); }
    bool IsDB2() const { return dbms().isDB2(); }
    bool IsSybase() const { return dbms().isSybase(); }
    bool IsUnknownODBC() const { return dbms().isUnknownODBC(); }

    // --- connection
    std::string ConnProperty(std::string_view name) const;
    std::string ConnectionPropertiesText();
    // The connection's default database; "" when it cannot be read.
    std::string DefaultDatabase() const;
    // DB Info > "Database Property": the report of the data source in its dialog, modal.
    void ShowDbProperties();

    // --- object tree
    void GenDBOTree();
    // The schema rowset of the window's connection, read on the engine thread; none on failure.
    std::shared_ptr<ado::Recordset> OpenSchema(std::int16_t kind, const std::optional<Restrictions>& restrictions = {});

    // The node action that a popup item chose for a node: what the node-action dispatcher gets.
    // Until the dispatcher is set, a chosen action does nothing.
    using NodeActionHandler = std::function<void(std::int16_t& index, std::string& action, const std::string& object)>;
    void setNodeActionHandler(NodeActionHandler handler) { doNodeAction_ = std::move(handler); }
    // The popups' and object groups' actions, made at load.
    NodeActions* nodeActions() const { return nodeActions_.get(); }
    // The display word of an object kind for the status bar.
    std::string PropertyName(const std::string& title) const;

    // --- query and results (query_results.h): these forward to the part
    QueryResults& queryResults() const { return *queryResults_; }
    void doExecuteQuery(const std::string& statement = {}, const std::string& title = {});
    void ShowRecordset(const automation::Variant& value);
    void ShowTextResult(const automation::Variant& value);
    void doNextResult();
    void ShowMultipleResults(std::shared_ptr<automation::Collection> results, const std::string& title);
    void ShowTableData(const std::string& objectName);
    void ShowDT(const std::string& text);
    const ResultCells& resultCells() const;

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

    // --- menu and toolbar commands (sub_main_dispatch.cpp)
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

    // --- the second connection to Oracle, for the procedure tools (oracle_procedures.cpp)
    // Opens OraCon once per window: a failure is kept as its reason (the password masked) and
    // not tried again.
    void OpenOraOleDbConnection();
    const std::shared_ptr<ado::Connection>& OraCon() const { return OraCon_; }
    bool OraConTried() const { return OraConTried_; }
    // Why OraCon did not open; "" when it did or was not tried.
    const std::string& OraConFailure() const { return OraConFailure_; }
    // The chosen item of the overload popup: its caption without "Overload ".
    void pmnuProcVersion_Items_Click(const std::string& caption);

    // --- Oracle tools and change of database (oracle_commands.cpp)
    // "Run Script File" or "Change Database", by the item's caption.
    void mnuSQLPlus_Click();
    void doRunScriptFile();
    void doChangeDatabase();

    // --- controls
    DBOTree& DBOTreeControl() const { return *DBOTree_; }
    QToolBar& Toolbar1() const { return *Toolbar1_; }
    QStatusBar& StatusBar1() const { return *StatusBar1_; }
    QLabel& StatusPanel(const char* key) const;
    QPlainTextEdit& txtQuery() const { return *txtQuery_; }
    QPlainTextEdit& txtQResult() const { return *txtQResult_; }
    DataGrid& DataGridQuery() const { return *DataGridQuery_; }

    // --- state read by the window's tools
    ProgramContext& context() const { return context_; }
    // Opens the program entry of that name, or tells why it is not there.
    void openEntry(const char* entry, const std::function<void(const ProgramEntries&)>& open);
    Stretchable& StretQryRst() const { return *StretQryRst_; }
    const std::string& IdentifierQuote() const { return IdentifierQuote_; }
    const std::string& DbmsName() const { return DbmsName_; }
    const std::string& DefaultDbName() const { return DefaultDbName_; }
    bool ShowCatalog() const { return ShowCatalog_; }
    bool ShowSchema() const { return ShowSchema_; }
    const std::string& SelectedObject() const { return SelectedObject_; }
    const std::vector<std::string>& SqlServerCatalogs() const { return SqlServerCatalogs_; }
    std::string TreeLevel(int depth) const;
    const std::shared_ptr<zelk::IDbAlias>& dbAlias() const { return dbAlias_; }
    const std::shared_ptr<ado::Connection>& con() const { return con_; }
    JetDB* Jdb() const { return Jdb_.get(); }
    const std::string& OverloadNo() const { return OverloadNo_; }
    ProcedureFlags& procedureFlags() { return procedureFlags_; }
    bool isLoaded() const { return loaded_; }
    StatusWriter* statusWriter() const { return statusWriter_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    DbmsKind dbms() const { return DbmsKind{DbmsName_}; }
    void buildControls();
    void buildStatusBar();
    void buildPanes();
    void connectTreeEvents();
    void connectCommands();

    // The load handler, run once at the first use of a control.
    void ensureLoaded();
    void Form_Load();
    void loadSteps();
    void BuildPopupMenus();
    void Form_Resize();
    void Form_Unload();
    std::string caption() const;

    // --- tree building and events
    void appendTreeLevel(const char* word);
    void ReadDefaultDatabase();
    std::vector<std::string> readCatalogs();
    void AddObjectFolders(QTreeWidgetItem& node);
    std::vector<std::string> readSchemaNames();
    automation::Variant catalogRestriction() const;
    void DBOTree_Expand(QTreeWidgetItem* node);
    void fillFolder(QTreeWidgetItem& node);
    void addRowsetNames(QTreeWidgetItem& node, ado::Recordset& rowset, const char* nameField,
                        std::unordered_set<std::string>& added);
    void DBOTree_Click();
    void DBOTree_DblClick();
    void DBOTree_MouseDown(Qt::MouseButton button, int x, int y);
    void DBOTree_NodeClick(QTreeWidgetItem* node);
    // The object name as the node action gets it: quoted as the DBMS needs.
    std::string nodeObjectName(const std::string& text) const;
    // An Oracle procedure with two or more overloads: the overload popup, before the procedure's.
    void chooseOverload(const std::string& schema, const std::string& objectName);
    void closeOraCon();
    void showPopup(const std::string& folder, const std::string& schema, const std::string& objectName);
    void runPopup(QMenu& menu, int yOffset = 0);
    std::string nodeActionObject(const std::string& folder, const std::string& schema,
                                 const std::string& objectName) const;
    void showMessage(const std::string& text) const;

    // --- commands
    void showQueryObjects();
    void StatusBar1_PanelClick(const std::string& key);
    void StatusBar1_MouseDown(const QPoint& at);
    void toggleTimingPanel();

    ProgramContext& context_;
    bool loaded_ = false;
    bool loading_ = false;

    // --- state
    std::shared_ptr<zelk::IDbAlias> dbAlias_;
    std::shared_ptr<ado::Connection> con_;
    std::string DbmsName_;
    std::string DefaultDbName_;
    std::string IdentifierQuote_;
    bool ShowCatalog_ = true;
    bool ShowSchema_ = true;
    std::array<std::string, 11> TreeLevels_;
    std::int16_t TreeLevelTop_ = -1;
    std::vector<std::string> SqlServerCatalogs_;
    std::string SwitchTarget_;
    std::string SelectedObject_;
    bool RightButtonDown_ = false;
    float PopupX_ = 0;
    float PopupY_ = 0;
    bool PopupMenusReady_ = false;
    std::int16_t NodeActionIndex_ = -100;
    std::string NodeActionName_;
    std::string NodeActionObject_;
    std::string OverloadNo_;
    std::shared_ptr<ado::Connection> OraCon_;
    bool OraConTried_ = false;
    std::string OraConFailure_;
    ProcedureFlags procedureFlags_;
    std::unique_ptr<JetDB> Jdb_;
    std::unique_ptr<StatusWriter> statusWriter_;
    NodeActionHandler doNodeAction_;
    QueryResults* queryResults_ = nullptr;
    std::unique_ptr<NodeActions> nodeActions_;

    // --- controls
    QToolBar* Toolbar1_ = nullptr;
    QStatusBar* StatusBar1_ = nullptr;
    Stretchable* StretchMain_ = nullptr;
    PanedWindow* PWinMain_ = nullptr;
    DBOTree* DBOTree_ = nullptr;
    PanedWindow* PWinQuery_ = nullptr;
    QPlainTextEdit* txtQuery_ = nullptr;
    Stretchable* StretQryRst_ = nullptr;
    QPlainTextEdit* txtQResult_ = nullptr;
    DataGrid* DataGridQuery_ = nullptr;
    DlgDbProp* DlgDbProp_ = nullptr;
};

}  // namespace tarnwick
