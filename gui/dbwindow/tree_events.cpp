// The mouse on the object tree: a click selects a table-like object for the struct/data
// switch, a right click on a table, view or procedure opens its popup, and the chosen item goes
// with the object's name to the node-action dispatcher.

#include "dbwindow/object_tree.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/form_sub_main.h"
#include "dbwindow/oracle_tools.h"
#include "dbwindow/sub_main_commands.h"

#include "common/framework/program_context.h"
#include "common/helpers/sql_text_helpers.h"

#include "automation/engine_error.h"
#include "sqltext/identifiers.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace tarnwick {
namespace {

constexpr const char* kDblClickTip =
    "In a single database window, Right Mouse Click provides easy access to schema/data.";
// Marks a popup closed without a choice. A menu item must not carry this index, or showPopup would
// drop it as if nothing had been picked.
constexpr std::int16_t kNothingChosen = -100;

std::string textOf(const QTreeWidgetItem& node) { return node.text(0).toStdString(); }

// The match is exact and case-sensitive. "Synonym" is missing on purpose of the popups: a left
// click can select a synonym, but a right click on one opens nothing.
bool isPopupFolder(const std::string& text) { return text == "Table" || text == "View" || text == "Procedure"; }

}  // namespace

// To be called once for a tree, since each further call would connect the handlers again and run
// them twice. MouseDown has to arrive before NodeClick, which relies on the button and position
// stored there.
void ObjectTree::connectTreeEvents() {
    connect(&tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { DBOTree_Expand(node); });
    connect(&tree_, &DBOTree::Click, this, [this] { DBOTree_Click(); });
    connect(&tree_, &DBOTree::DblClick, this, [this] { DBOTree_DblClick(); });
    connect(&tree_, &DBOTree::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { DBOTree_MouseDown(button, x, y); });
    connect(&tree_, &DBOTree::NodeClick, this, [this](QTreeWidgetItem* node) { DBOTree_NodeClick(node); });
}

// Only a childless node at the object level changes the selection; folders, schemas and clicks on
// nothing leave it alone. A procedure clears it, as its folder is not table-like. Errors are shown
// here so that none escapes into Qt's event handling.
void ObjectTree::DBOTree_Click() {
    try {
        QTreeWidgetItem* node = tree_.currentItem();
        if (!node || node->childCount() > 0) return;
        if (DBOTree::depthOf(*node) != TreeLevelTop_) return;
        const QTreeWidgetItem* parent = node->parent();
        if (!parent) return;
        // With a schema level the path is folder, schema, object, so the folder is one step
        // further up. For Table / hr / emp the name becomes hr.emp, each part quoted separately if
        // it needs it.
        const bool underSchema = TreeLevel(TreeLevelTop_ - 1) == "SCHEMA";
        const QTreeWidgetItem* folderNode = underSchema ? parent->parent() : parent;
        const std::string folder = folderNode ? textOf(*folderNode) : std::string();
        const std::string schema = underSchema ? textOf(*parent) : std::string();
        // quoted as the DBMS needs, since the name goes into the statements of Copy and Data View
        const std::string object = nodeObjectName(textOf(*node));
        const std::string name = schema.empty() ? object : nodeObjectName(schema) + "." + object;
        if (folder == "Table" || folder == "View" || folder == "Synonym") {
            SelectedObject_ = name;
            form_.commands().SetSwitchState(name);
        } else {
            SelectedObject_.clear();
        }
    } catch (const std::exception& error) {
        showMessage(error.what());
    }
}

void ObjectTree::DBOTree_DblClick() { showMessage(kDblClickTip); }

void ObjectTree::showMessage(const std::string& text) const { context_.userInterface().message(text); }

// A press of another button resets the flag, so a left click never opens a popup. The position is
// kept in viewport coordinates and mapped to the screen only when a menu is shown.
void ObjectTree::DBOTree_MouseDown(Qt::MouseButton button, int x, int y) {
    RightButtonDown_ = button == Qt::RightButton;
    if (RightButtonDown_) {
        PopupX_ = static_cast<float>(x);
        PopupY_ = static_cast<float>(y);
    }
}

void ObjectTree::DBOTree_NodeClick(QTreeWidgetItem* node) {
    // A node with children is a folder or an opened schema, not an object, and gets no popup.
    if (!PopupMenusReady_ || !RightButtonDown_ || !node || node->childCount() > 0 || !node->parent()) return;
    const QTreeWidgetItem& parent = *node->parent();
    std::string folder;
    std::string schema;
    if (isPopupFolder(textOf(parent))) {
        // When schemas are shown, a node right below the folder is a schema, even if it has no
        // children, so it has no object popup. Unknown ODBC sources are exempt and their node is
        // taken as an object without a schema.
        if (!dbms().isUnknownODBC() && ShowSchema_) return;
        folder = textOf(parent);
    } else {
        const QTreeWidgetItem* grandParent = parent.parent();
        if (!grandParent || !isPopupFolder(textOf(*grandParent))) return;
        schema = textOf(parent);
        folder = textOf(*grandParent);
    }
    showPopup(folder, schema, nodeObjectName(textOf(*node)));
}

std::string ObjectTree::nodeObjectName(const std::string& text) const {
    // a name that could end itself in a statement stays one name; an Oracle packaged
    // procedure's node reads "package.procedure", two names that each stand bare
    if (!dbms().isUnknownODBC()) {
        // On Oracle a dotted name passes only if every part is unquoted and bare: PKG.RAISE is
        // returned as it is, while one unfit part gets the whole text quoted as a single name.
        bool bare = sqltext::isBareName(text);
        if (!bare && dbms().isOracle()) {
            bare = true;
            for (const sqltext::NamePart& part : sqltext::splitQualifiedName(text))
                bare = bare && !part.quoted && sqltext::isBareName(part.name);
        }
        return bare ? text : sqltext::quoteName(text);
    }
    // other ODBC sources: the driver's quote, which MariaDB makes a back-quote; PostgreSQL folds
    // unquoted capitals, so those names are quoted too
    return QuoteIdentifier(text, IdentifierQuote_, dbms().name);
}

void ObjectTree::showPopup(const std::string& folder, const std::string& schema, const std::string& objectName) {
    // Cleared first because runPopup writes these only when an item is chosen; otherwise a
    // dismissed menu would repeat the previous action.
    NodeActionIndex_ = kNothingChosen;
    NodeActionName_.clear();
    if (folder == "Table") runPopup(PopupMenu(form_, kTablePopup));
    if (folder == "View") runPopup(PopupMenu(form_, kViewPopup));
    // an Oracle procedure with overloads offers them first
    if (folder == "Procedure") {
        OracleTools& oracle = form_.oracleTools();
        // The overload of an earlier procedure must not carry over, since nodeActionObject looks
        // at OverloadNo to decide on the schema for "Arguments".
        oracle.clearOverload();
        if (dbms().isOracle() && oracle.OraCon())
            oracle.chooseOverload(schema, objectName, tree_.viewport()->mapToGlobal(popupPlace()));
        runPopup(PopupMenu(form_, kProcPopup));
    }
    const std::string quotedSchema = schema.empty() ? schema : nodeObjectName(schema);
    NodeActionObject_ = nodeActionObject(folder, quotedSchema, objectName);
    // nodeActionObject gives Oracle's "Columns" the bare object name; here the schema is put in
    // front, with a comma.
    if (dbms().isOracle() && !schema.empty() && NodeActionName_ == "Columns")
        NodeActionObject_ = quotedSchema + "," + objectName;
    // Renamed only after the object was built: nodeActionObject tests for "Data", and a view
    // already called "DataV" would lose its "schema.object" form.
    if (form_.Jdb() && NodeActionName_ == "Data" && (folder == "View" || folder == "Procedure"))
        NodeActionName_ = "DataV";
    // Runs only after a real choice and with a handler set. The members are passed themselves, and
    // the handler may take the index and name by reference and change them.
    if (!NodeActionName_.empty() && NodeActionIndex_ != kNothingChosen && doNodeAction_)
        doNodeAction_(NodeActionIndex_, NodeActionName_, NodeActionObject_);
    NodeActionObject_.clear();
    RightButtonDown_ = false;
}

// Chooses between a dotted name for SQL text and a comma-separated pair. For hr and emp, "Data" on
// a table gives hr.emp, "Columns" on DB2 gives hr,emp. The dotted case is tested first, so it
// holds for DB2 and unknown ODBC sources too.
std::string ObjectTree::nodeActionObject(const std::string& folder, const std::string& schema,
                                         const std::string& objectName) const {
    if (schema.empty()) return objectName;
    if ((folder == "Table" || folder == "View") && (NodeActionName_ == "Data" || NodeActionName_ == "Select Query"))
        return schema + "." + objectName;
    // the catalogue functions need the schema: psqlODBC searches only the visible schemas
    // without one
    if (dbms().isDB2() || dbms().isUnknownODBC()) return schema + "," + objectName;
    // "Arguments" takes the schema only once an overload has been chosen; without one the object
    // name goes alone.
    if (dbms().isOracle() &&
        (NodeActionName_ == "Execute" || (NodeActionName_ == "Arguments" && !form_.OverloadNo().empty())))
        return schema + "," + objectName;
    return objectName;
}

QPoint ObjectTree::popupPlace() const { return QPoint(static_cast<int>(PopupX_), static_cast<int>(PopupY_)); }

void ObjectTree::runPopup(QMenu& menu) {
    const QPoint at = tree_.viewport()->mapToGlobal(popupPlace());
    // exec blocks until the menu closes and returns null when it is dismissed, leaving the cleared
    // index and name in place.
    QAction* chosen = menu.exec(at);
    if (!chosen) return;
    // toShort yields 0 for data that is missing or not a number, and 0 still counts as a choice.
    NodeActionIndex_ = static_cast<std::int16_t>(chosen->data().toString().toShort());
    NodeActionName_ = chosen->text().toStdString();
}

}  // namespace tarnwick
