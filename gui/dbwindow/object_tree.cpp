// The object tree of the database window: built from the catalogs and schemata of the
// connection, with the objects of a folder read at its first expansion.

#include "dbwindow/object_tree.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/form_sub_main.h"

#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "zelk/db_alias.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"
#include "automation/collection.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"

#include <QAction>

#include <chrono>
#include <unordered_set>

namespace tarnwick {
namespace {

// A first child with this text marks a folder as unread, and gives the folder something to expand.
// hasPlaceholder tests for it and fillNextFolder removes it.
constexpr const char* kPlaceholder = "Dummy";
// Stands in for a default database that is missing or cannot be read; catalogRestriction turns it
// back into an empty restriction, so it does not reach the catalogue as a name.
constexpr const char* kNoDatabaseName = "Database";
constexpr const char* kServerRoot = "Server";
// These captions also steer the reading: readFolderNames compares against "Procedure" and
// upper-cases the others into a table type, so renaming a folder changes its query.
constexpr const char* kFolders[] = {"Table", "View", "Synonym", "Procedure"};
constexpr std::int32_t kObjectNotSet = 91;
// How soon a folder expanded during another engine call looks again whether that call ended.
constexpr std::chrono::milliseconds kFillRetry{50};

std::string textOf(const QTreeWidgetItem& node) { return node.text(0).toStdString(); }

bool hasPlaceholder(const QTreeWidgetItem& node) {
    return node.childCount() > 0 && node.child(0)->text(0) == kPlaceholder;
}

void closeQuietly(ado::Recordset& rowset) noexcept {
    try {
        rowset.close();
    } catch (...) {
        // a rowset that does not close has nothing more to give
    }
}

}  // namespace

ObjectTree::ObjectTree(FormSubMain& form, DBOTree& tree)
    : QObject(&form), form_(form), context_(form.context()), tree_(tree) {
    fillTimer_.setSingleShot(true);
    connect(&fillTimer_, &QTimer::timeout, this, [this] { fillNextFolder(); });
    connectTreeEvents();
}

// Returns null without a database alias, so callers test the rowset before they read it. The
// dbms() test rests on DbmsName_, which GenDBOTree therefore sets before its first schema read.
std::shared_ptr<ado::Recordset> ObjectTree::OpenSchema(std::int16_t kind,
                                                       const std::optional<Restrictions>& restrictions) {
    if (!form_.dbAlias()) return nullptr;
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(&form_, nullptr);
    const bool access = dbms().isJetServer();
    return context_.engineCall().run(&form_, "Reading the catalogue", [&] {
        // This copy of the shared pointer keeps the connection alive until the read is over.
        const std::shared_ptr<ado::Connection> con = form_.con();
        return tarnwick::OpenSchema(context_.trace(), *con, kind, restrictions, access);
    });
}

// A depth outside the array, or one whose slot was not filled by the last build, gives "".
std::string ObjectTree::TreeLevel(int depth) const {
    return depth >= 0 && depth < static_cast<int>(TreeLevels_.size()) ? TreeLevels_[depth] : std::string();
}

// The top starts at -1 and is raised first, so the first word lands in slot 0, the depth of the
// root. A twelfth word would make at() throw.
void ObjectTree::appendTreeLevel(const char* word) {
    ++TreeLevelTop_;
    TreeLevels_.at(static_cast<std::size_t>(TreeLevelTop_)) = word;
}

// Lays out the nodes and, in step with them, the word for each depth. With one catalog the depths
// read CATALOG, OBJECT, then SCHEMA if there are schemata, then LEAF; with several, ROOT comes
// first and the rest move down by one. The words have to be appended in the order of the levels.
void ObjectTree::GenDBOTree() {
    DebugTrace& trace = context_.trace();
    trace.SetTraceProcedure("SubForm.GenDBOTree");
    TreeLevelTop_ = -1;
    TreeLevels_.fill({});
    ShowCatalog_ = ShowSchema_ = true;
    trace.WriteTraceLine("call ConnProperty(con, 'DBMS Name')");
    // Read before anything else, because the dbms() tests below and in the catalogue readers look
    // at this name.
    DbmsName_ =
        context_.engineCall().run(&form_, "Connecting", [&] { return ConnProperty(form_.con().get(), "DBMS Name"); });
    trace.WriteTraceLine("ConnProperty(con, 'DBMS Name') ok");
    if (dbms().isJetServer()) {
        ShowCatalog_ = ShowSchema_ = false;
    } else if (dbms().isSqlServer()) {
        // SQL Server keeps its list of catalogs but gets no schema level; its folders hold the
        // objects directly.
        ShowSchema_ = false;
    } else if (DbmsName_ == "EXCEL") {
        ShowCatalog_ = ShowSchema_ = false;
    }
    ReadDefaultDatabase();

    std::vector<std::string> catalogs = readCatalogs();
    // No list of catalogs counts as one catalog, so the tree still gets a root named after the
    // default database.
    if (catalogs.empty()) catalogs.push_back(DefaultDbName_);
    form_.ensureLoaded();
    if (catalogs.size() == 1) {
        // The root takes the default database's name, not the name the catalogue listed, so the
        // search for that name below finds it.
        tree_.addRoot(QString::fromStdString(DefaultDbName_), QString::fromStdString(DefaultDbName_));
    } else {
        tree_.addRoot(kServerRoot, kServerRoot);
        appendTreeLevel("ROOT");
        for (const std::string& catalog : catalogs) AddNodeAsChild(tree_, kServerRoot, catalog);
    }
    appendTreeLevel("CATALOG");
    // The folders go under the default database; other catalogs stay plain nodes. With several
    // catalogs and none of that name there is nowhere to put the folders, hence the exception.
    QTreeWidgetItem* database = FindNodeByText(tree_, DefaultDbName_);
    if (!database)
        throw automation::EngineError(kObjectNotSet, "Tarnwick",
                                      "The catalogue of alias " + form_.dbAlias()->name() + " has no database \"" +
                                          DefaultDbName_ + "\": give the alias's data source a database.");
    AddObjectFolders(*database);
    tree_.topLevelItem(0)->setExpanded(true);
}

void ObjectTree::ReadDefaultDatabase() {
    DefaultDbName_ = DefaultDatabase();
    if (DefaultDbName_.empty()) DefaultDbName_ = kNoDatabaseName;
}

// A failed read is reported as "" and not as an error, so the tree can still be built under the
// substitute name.
std::string ObjectTree::DefaultDatabase() const {
    if (!form_.dbAlias()) return {};
    try {
        return context_.engineCall().run(&form_, "Reading the default database",
                                         [&] { return form_.con()->defaultDatabase(); });
    } catch (const std::exception&) {
        return {};
    }
}

// An empty result makes GenDBOTree fall back on the default database. After a read, ShowCatalog_
// stays true when at least one catalog was listed.
std::vector<std::string> ObjectTree::readCatalogs() {
    std::vector<std::string> catalogs;
    if (!ShowCatalog_) return catalogs;
    auto rowset = OpenSchema(ado::adSchemaCatalogs);
    SqlServerCatalogs_.clear();
    if (!rowset) {
        ShowCatalog_ = false;
    } else {
        for (; !rowset->eof(); rowset->moveNext()) {
            const std::string name = rowset->fields()["CATALOG_NAME"].value().textOrEmpty();
            catalogs.push_back(name);
            // This list is what the "Change Database" dialog offers.
            if (dbms().isSqlServer()) SqlServerCatalogs_.push_back(name);
        }
        closeQuietly(*rowset);
        ShowCatalog_ = !catalogs.empty();
    }
    if (dbms().isSybase() && !ShowCatalog_) {
        // The window is loaded first because the menu action must exist by the time findChild
        // looks for it.
        form_.ensureLoaded();
        form_.findChild<QAction*>("mnuSQLPlus")->setEnabled(false);
    }
    return catalogs;
}

automation::Variant ObjectTree::catalogRestriction() const {
    return DefaultDbName_ == kNoDatabaseName ? automation::Variant() : automation::Variant(DefaultDbName_);
}

// Works from the top down: the four folders, then the schemata below each, then a placeholder
// under whatever is lowest. Three schemata give 4 x 3 = 12 placeholders, no schemata give 4.
void ObjectTree::AddObjectFolders(QTreeWidgetItem& node) {
    const std::string parentKey = textOf(node);
    for (const char* folder : kFolders) AddNodeAsChild(tree_, parentKey, folder);
    appendTreeLevel("OBJECT");
    if (ShowSchema_) {
        const std::vector<std::string> schemas = readSchemaNames();
        if (!schemas.empty()) {
            std::vector<QTreeWidgetItem*> folders;
            getLeafNodes(node, folders);
            for (QTreeWidgetItem* folder : folders)
                for (const std::string& schema : schemas) tree_.addChild(*folder, QString::fromStdString(schema));
            // Appended when schemata were really added; otherwise the words would no longer match
            // the depths and fillFolder would take an object folder's level wrongly.
            appendTreeLevel("SCHEMA");
        }
    }
    std::vector<QTreeWidgetItem*> leaves;
    // Collected afresh, since the folders stop being leaves once schemata hang below them.
    getLeafNodes(node, leaves);
    for (QTreeWidgetItem* leaf : leaves) tree_.addChild(*leaf, kPlaceholder);
    appendTreeLevel("LEAF");
}

// Returns the schema names of the default database in the order listed, a repeated name once: "a",
// "b", "a" gives "a", "b". Without a rowset the list is empty and the tree has no schema level.
std::vector<std::string> ObjectTree::readSchemaNames() {
    std::vector<std::string> schemas;
    auto rowset = OpenSchema(ado::adSchemaSchemata, Restrictions{catalogRestriction()});
    if (!rowset) return schemas;
    automation::Collection seen;
    for (; !rowset->eof(); rowset->moveNext()) {
        const std::string name = rowset->fields()["SCHEMA_NAME"].value().textOrEmpty();
        if (CollectionHasKey(seen, name)) continue;
        seen.add(automation::Variant(name), name);
        schemas.push_back(name);
    }
    closeQuietly(*rowset);
    return schemas;
}

void ObjectTree::DBOTree_Expand(QTreeWidgetItem* node) {
    // Qt tells of expansions also from inside its own layout of the tree (expandAll): a read
    // there would change the items and run the engine call's event loop under that layout, so
    // the folder only joins the queue here and is filled once control is back in the event loop.
    if (!node || !hasPlaceholder(*node)) return;
    // A handle is queued and not the item pointer, because a Refresh may delete the item before
    // its turn comes.
    pendingFolders_.push_back(tree_.handleOf(*node));
    // A timer already running is left alone: it will reach this folder too, and starting it again
    // would cut short a retry wait.
    if (!fillTimer_.isActive()) fillTimer_.start(0);
}

// Handles one folder per timer shot and starts the timer again while others wait, so control
// returns to the event loop between two reads.
void ObjectTree::fillNextFolder() {
    if (pendingFolders_.empty()) return;
    // one engine call at a time: a folder expanded while another call runs waits for its end
    if (fillingFolder_ || context_.engineCall().isRunning()) {
        // The queue is left as it is, so the folder keeps its place. The timer can fire during a
        // read because the engine call runs an event loop of its own.
        fillTimer_.start(kFillRetry);
        return;
    }
    const QPersistentModelIndex folder = pendingFolders_.front();
    pendingFolders_.pop_front();
    // Set until the read ends: it holds back a second fill from the nested event loop, and keeps
    // fillingFolders() true although the folder has left the queue.
    fillingFolder_ = true;
    // a folder expanded again before it was read, or gone with a Refresh, is passed over
    QTreeWidgetItem* node = tree_.nodeOf(folder);
    if (node && hasPlaceholder(*node)) {
        // Removed before the read, so the folder no longer counts as unread, even if the read
        // fails; expanding it again does not queue it.
        tree_.removeNode(node->child(0));
        // Errors end here as messages. The caller is a timer slot with nobody above to handle
        // them, and the steps after this block must still run to clear the flag and start the next
        // folder.
        try {
            fillFolder(folder);
        } catch (const automation::EngineError& error) {
            showMessage(error.description());
        } catch (const std::exception& error) {
            showMessage(error.what());
        }
    }
    fillingFolder_ = false;
    if (!pendingFolders_.empty()) fillTimer_.start(0);
}

// Walks up to the root and asks TreeLevel what each depth means, as fixed depths would break when
// a ROOT or SCHEMA level is there or not. For Database / Table / hr the words CATALOG, OBJECT,
// SCHEMA give folderName "Table" and schema "hr".
void ObjectTree::fillFolder(const QPersistentModelIndex& folder) {
    std::vector<const QTreeWidgetItem*> chain;
    for (const QTreeWidgetItem* at = tree_.nodeOf(folder); at; at = at->parent()) chain.insert(chain.begin(), at);
    std::string schema;
    std::string folderName;
    for (std::size_t depth = 0; depth < chain.size(); ++depth) {
        const std::string level = TreeLevel(static_cast<int>(depth));
        if (level == "SCHEMA") schema = textOf(*chain[depth]);
        if (level == "OBJECT") folderName = textOf(*chain[depth]);
    }
    std::vector<std::string> names;
    // The names read so far join the tree also when a read fails, unless the folder went
    // meanwhile (a Refresh while the catalogue was read).
    const auto addNames = [&] {
        QTreeWidgetItem* node = tree_.nodeOf(folder);
        if (!node) return;
        QList<QTreeWidgetItem*> children;
        for (const std::string& name : names)
            children.append(new QTreeWidgetItem(QStringList{QString::fromStdString(name)}));
        // The node takes ownership of the new items; they are created after the check above, so
        // none is left over when the folder is gone.
        node->addChildren(children);
    };
    try {
        readFolderNames(folderName, schema, names);
    } catch (...) {  // any failure is raised again after this
        addNames();
        throw;
    }
    addNames();
}

// Appends to the caller's vector instead of returning one, so names read before an exception are
// still there for fillFolder to show.
void ObjectTree::readFolderNames(const std::string& folder, const std::string& schema,
                                 std::vector<std::string>& names) {
    const automation::Variant catalog = catalogRestriction();
    // A folder without a schema level passes an empty value, which leaves the schema unrestricted.
    const automation::Variant schemaRestriction = schema.empty() ? automation::Variant() : automation::Variant(schema);
    std::unordered_set<std::string> added;
    if (folder == "Procedure") {
        // psqlODBC lists no procedure at all when it is given its own catalog's name
        const automation::Variant procedureCatalog = dbms().isPostgreSql() ? automation::Variant() : catalog;
        auto rowset = dbms().isJetServer()
                          ? OpenSchema(ado::adSchemaProcedures)
                          : OpenSchema(ado::adSchemaProcedures, Restrictions{procedureCatalog, schemaRestriction});
        if (rowset) readRowsetNames(*rowset, "PROCEDURE_NAME", added, names);
        return;
    }
    // Gives the table type to ask for: "Table" becomes "TABLE", "Synonym" becomes "SYNONYM".
    const std::string type = automation::UCase(folder);
    const auto tables = [&](const std::string& tableType) {
        return OpenSchema(ado::adSchemaTables, Restrictions{catalog, schemaRestriction, automation::Variant(),
                                                            automation::Variant(tableType)});
    };
    if (auto rowset = tables(type)) readRowsetNames(*rowset, "TABLE_NAME", added, names);
    // System tables need a second read. Where readRowsetNames hides them its rows are dropped
    // again; elsewhere they follow the ordinary tables, with the shared set holding back names
    // already listed.
    if (type == "TABLE") {
        if (auto rowset = tables("SYSTEM TABLE")) readRowsetNames(*rowset, "TABLE_NAME", added, names);
    }
}

void ObjectTree::readRowsetNames(ado::Recordset& rowset, const char* nameField, std::unordered_set<std::string>& added,
                                 std::vector<std::string>& names) {
    auto& fields = rowset.fields();
    // Recognised by its first column. A procedures rowset has no TABLE_TYPE or TABLE_SCHEMA, so
    // those fields may be read for a tables rowset alone.
    const bool tablesRowset = fields.count() > 0 && fields.item(std::size_t{0}).name() == "TABLE_CATALOG";
    const bool hidesSystemTables = dbms().isJetServer() || dbms().isSybase() || dbms().isSqlServer();
    const int nameIndex = fields.indexOf(nameField);
    for (; !rowset.eof(); rowset.moveNext()) {
        if (tablesRowset && hidesSystemTables) {
            if (fields["TABLE_TYPE"].value().textOrEmpty() == "SYSTEM TABLE") continue;
            if (dbms().isSqlServer() && fields["TABLE_SCHEMA"].value().textOrEmpty() == "INFORMATION_SCHEMA") continue;
        }
        // Trimmed before the duplicate test, so "EMP " and "EMP" count as one name.
        const std::string name = automation::Trim(fields[static_cast<std::size_t>(nameIndex)].value().textOrEmpty());
        // a name listed again (a table also listed as a system table, an overloaded routine) is
        // passed over; names that differ in case are other objects on the servers that keep
        // case (two PostgreSQL functions "Scale_It" and scale_it)
        if (!added.insert(name).second) continue;
        names.push_back(name);
    }
    closeQuietly(rowset);
}

}  // namespace tarnwick
