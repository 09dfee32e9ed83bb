#pragma once
// The object tree of a database window, a part of the window: the tree control's catalogs,
// object folders and schemata, built from the connection's catalogue with the objects of a
// folder read at its first expansion (once control is back in the event loop, one folder at a
// time); and the mouse on the tree. A click selects a table-like object for the struct/data
// switch, a right click on a table, view or procedure opens its popup, and the chosen item goes
// with the object's name to the node-action handler. It keeps what the catalogue told of the
// DBMS: its name, default database and identifier quote.

#include "dbwindow/dbms_kind.h"
#include "dbwindow/schema_rowsets.h"

#include "automation/variant.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class QMenu;
class QPoint;
class QTreeWidgetItem;

namespace ado {
class Recordset;
}

namespace tarnwick {

class DBOTree;
class FormSubMain;
class ProgramContext;

class ObjectTree : public QObject {
public:
    // The part on the window's tree control, which is built; a child of form.
    ObjectTree(FormSubMain& form, DBOTree& tree);

    // Builds the tree from the catalogue, the window loaded at its first control.
    void GenDBOTree();
    // The schema rowset of the window's connection, read on the engine thread; none on failure.
    std::shared_ptr<ado::Recordset> OpenSchema(std::int16_t kind, const std::optional<Restrictions>& restrictions = {});
    // The connection's default database; "" when it cannot be read.
    std::string DefaultDatabase() const;
    // The double click's tip on using the popups.
    void DBOTree_DblClick();

    // The node action that a popup item chose for a node. Until the handler is set, a chosen
    // action does nothing; popups open once the window's popup menus are built.
    using NodeActionHandler = std::function<void(std::int16_t& index, std::string& action, const std::string& object)>;
    void setNodeActionHandler(NodeActionHandler handler) { doNodeAction_ = std::move(handler); }
    void enablePopups() { PopupMenusReady_ = true; }

    DBOTree& DBOTreeControl() const { return tree_; }
    DbmsKind dbms() const { return DbmsKind{DbmsName_}; }
    const std::string& DbmsName() const { return DbmsName_; }
    const std::string& DefaultDbName() const { return DefaultDbName_; }
    const std::string& IdentifierQuote() const { return IdentifierQuote_; }
    void setIdentifierQuote(std::string quote) { IdentifierQuote_ = std::move(quote); }
    bool ShowCatalog() const { return ShowCatalog_; }
    const std::string& SelectedObject() const { return SelectedObject_; }
    const std::vector<std::string>& SqlServerCatalogs() const { return SqlServerCatalogs_; }
    // The word of the tree's level at that depth ("ROOT", "CATALOG", "OBJECT", "SCHEMA", "LEAF").
    std::string TreeLevel(int depth) const;
    // Whether expanded folders wait for their objects or one is being read.
    bool fillingFolders() const { return !pendingFolders_.empty() || fillingFolder_; }

private:
    void connectTreeEvents();

    // --- building
    void appendTreeLevel(const char* word);
    void ReadDefaultDatabase();
    std::vector<std::string> readCatalogs();
    void AddObjectFolders(QTreeWidgetItem& node);
    std::vector<std::string> readSchemaNames();
    automation::Variant catalogRestriction() const;
    void DBOTree_Expand(QTreeWidgetItem* node);
    void fillNextFolder();
    void fillFolder(const QPersistentModelIndex& folder);
    void readFolderNames(const std::string& folder, const std::string& schema, std::vector<std::string>& names);
    void readRowsetNames(ado::Recordset& rowset, const char* nameField, std::unordered_set<std::string>& added,
                         std::vector<std::string>& names);

    // --- the mouse and the popups
    void DBOTree_Click();
    void DBOTree_MouseDown(Qt::MouseButton button, int x, int y);
    void DBOTree_NodeClick(QTreeWidgetItem* node);
    // The object name as the node action gets it: quoted as the DBMS needs.
    std::string nodeObjectName(const std::string& text) const;
    void showPopup(const std::string& folder, const std::string& schema, const std::string& objectName);
    QPoint popupPlace() const;
    void runPopup(QMenu& menu);
    std::string nodeActionObject(const std::string& folder, const std::string& schema,
                                 const std::string& objectName) const;
    void showMessage(const std::string& text) const;

    FormSubMain& form_;
    ProgramContext& context_;
    DBOTree& tree_;
    std::string DbmsName_;
    std::string DefaultDbName_;
    std::string IdentifierQuote_;
    bool ShowCatalog_ = true;
    bool ShowSchema_ = true;
    std::array<std::string, 11> TreeLevels_;
    std::int16_t TreeLevelTop_ = -1;
    std::vector<std::string> SqlServerCatalogs_;
    // Expanded folders whose objects are still to be read, in the order they were expanded.
    std::deque<QPersistentModelIndex> pendingFolders_;
    QTimer fillTimer_;
    bool fillingFolder_ = false;
    std::string SelectedObject_;
    bool RightButtonDown_ = false;
    float PopupX_ = 0;
    float PopupY_ = 0;
    bool PopupMenusReady_ = false;
    std::int16_t NodeActionIndex_ = -100;
    std::string NodeActionName_;
    std::string NodeActionObject_;
    NodeActionHandler doNodeAction_;
};

}  // namespace tarnwick
