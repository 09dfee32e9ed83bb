#pragma once
// The database window: one child window of the frame per alias that connected, without a close
// box. Its left pane is the object tree of the alias's catalogue, its right pane a query box
// above a result area that shows either text or a recordset grid; its menus, toolbar and status
// bar carry the per-DBMS catalogue views and tools. Initialize binds it to its alias, builds
// the tree (the window loads at the first control the build touches, once the DBMS is known)
// and sets the caption, which stays unchanged for the life of the window. The window owns its
// parts: the object tree, the query and results, the popups' node actions, the Oracle tools and
// the commands of its menus, toolbar and status bar.

#include "dbwindow/dbms_kind.h"
#include "dbwindow/schema_rowsets.h"

#include "main/database_window.h"

#include "automation/collection.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QResizeEvent;
class QStatusBar;
class QToolBar;

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace tarnwick {

class DataGrid;
class JetDB;
class NodeActions;
class ObjectTree;
class OracleTools;
class PanedWindow;
class ProgramContext;
class QueryResults;
class Stretchable;
class SubMainCommands;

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
    bool IsOracle() const override;

    // --- the window's parts
    ObjectTree& objectTree() const { return *objectTree_; }
    QueryResults& queryResults() const { return *queryResults_; }
    SubMainCommands& commands() const { return *commands_; }
    OracleTools& oracleTools() const { return *oracleTools_; }
    // The popups' and object groups' actions, made at load.
    NodeActions* nodeActions() const { return nodeActions_.get(); }

    // --- what the procedure tools call: these forward to the parts
    bool IsSqlServer() const;
    bool IsSybase() const;
    std::shared_ptr<ado::Recordset> OpenSchema(std::int16_t kind, const std::optional<Restrictions>& restrictions = {});
    void ShowRecordset(const automation::Variant& value);
    void ShowMultipleResults(std::shared_ptr<automation::Collection> results, const std::string& title);
    void doNextResult();
    void ShowDT(const std::string& text);
    void OpenOraOleDbConnection();
    const std::shared_ptr<ado::Connection>& OraCon() const;
    bool OraConTried() const;
    const std::string& OraConFailure() const;
    const std::string& OverloadNo() const;

    // --- controls
    QToolBar& Toolbar1() const { return *Toolbar1_; }
    QStatusBar& StatusBar1() const { return *StatusBar1_; }
    QLabel& StatusPanel(const char* key) const;
    QPlainTextEdit& txtQuery() const { return *txtQuery_; }
    QPlainTextEdit& txtQResult() const { return *txtQResult_; }
    DataGrid& DataGridQuery() const { return *DataGridQuery_; }

    // --- state
    ProgramContext& context() const { return context_; }
    const std::shared_ptr<zelk::IDbAlias>& dbAlias() const { return dbAlias_; }
    // The alias's ADO connection, asked of the alias at each use and never kept: the alias hands
    // it out through its check of the session, which opens a connection whose server restarted
    // again. The lookup runs on the engine thread (at once when called there); none when the
    // window has no alias.
    std::shared_ptr<ado::Connection> con();
    JetDB* Jdb() const { return Jdb_.get(); }
    ProcedureFlags& procedureFlags() { return procedureFlags_; }
    // The load handler, run once at the first use of a control.
    void ensureLoaded();
    bool isLoaded() const { return loaded_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void loadSteps();
    void BuildPopupMenus();

    ProgramContext& context_;
    bool loaded_ = false;
    bool loading_ = false;

    // --- state
    std::shared_ptr<zelk::IDbAlias> dbAlias_;
    ProcedureFlags procedureFlags_;
    std::unique_ptr<JetDB> Jdb_;

    // --- parts: the first three are children of the window
    ObjectTree* objectTree_ = nullptr;
    QueryResults* queryResults_ = nullptr;
    SubMainCommands* commands_ = nullptr;
    std::unique_ptr<OracleTools> oracleTools_;
    std::unique_ptr<NodeActions> nodeActions_;

    // --- controls
    QToolBar* Toolbar1_ = nullptr;
    QStatusBar* StatusBar1_ = nullptr;
    Stretchable* StretchMain_ = nullptr;
    PanedWindow* PWinMain_ = nullptr;
    PanedWindow* PWinQuery_ = nullptr;
    QPlainTextEdit* txtQuery_ = nullptr;
    Stretchable* StretQryRst_ = nullptr;
    QPlainTextEdit* txtQResult_ = nullptr;
    DataGrid* DataGridQuery_ = nullptr;
};

}  // namespace tarnwick
