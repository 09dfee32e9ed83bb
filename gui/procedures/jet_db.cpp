/*
 * Holds one ADO connection to a desktop database file and answers questions about its catalogue
 * from the provider's schema rowsets. Opening sets the shared connection that each catalogue read
 * fetches through requireOpen, so a read before DbOpen ends as an error text. Those reads run
 * inside guarded, which turns exceptions into msg and an empty result. Index and key rows are
 * folded into one row per key and handed out as a recordset built in memory.
 */
#include "procedures/jet_db.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"
#include "automation/engine_error.h"
#include "zelk/engine_errors.h"

#include <stdexcept>

namespace tarnwick {

JetDB::JetDB() = default;

// Closes a database that is still open; the error text is dropped because nobody is left to
// receive it.
JetDB::~JetDB() {
    std::string ignored;
    if (database_) DbClose(ignored);
}

bool JetDB::DbOpen(std::string& path, std::string& msg) {
    msg.clear();
    // An open database is kept whatever path is passed: another file needs DbClose first, and
    // path_ still names the first one.
    if (database_) return true;
    try {
        auto database = ado::Connection::create();
        database->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
        if (database->state() != ado::adStateOpen) {
            msg = "Cannot open database " + path;
            return false;
        }
        // The member is set only after the state check, so a failed open leaves the object closed
        // with path_ unchanged.
        database_ = std::move(database);
        path_ = path;
        return true;
    } catch (const automation::EngineError& error) {
        msg = error.description();
    } catch (const std::exception& error) {
        msg = error.what();
    }
    return false;
}

bool JetDB::DbClose(std::string& msg) {
    msg.clear();
    if (!database_) {
        msg = "No database opened";
        return false;
    }
    try {
        database_->close();
        database_.reset();
        return true;
    } catch (const automation::EngineError& error) {
        msg = error.description();
    } catch (const std::exception& error) {
        msg = error.what();
    }
    // Reached only when closing threw: the connection is given up all the same, so after False the
    // object counts as closed and DbOpen can be tried again.
    database_.reset();
    return false;
}

}  // namespace tarnwick

namespace tarnwick {
namespace {

using automation::Variant;

// An empty text recordset without a connection; ADO takes new fields only before the recordset is
// opened.
std::shared_ptr<ado::Recordset> fabricated(std::initializer_list<const char*> names) {
    auto rows = ado::Recordset::create();
    for (const char* name : names) rows->fields().append(name, ado::adVarWChar, 255);
    rows->open();
    return rows;
}

std::string text(ado::Recordset& rows, const char* field) { return rows.fields()[field].value().textOrEmpty(); }

// Runs the read; an error becomes msg and no result.
template <typename Read>
auto guarded(std::string& msg, Read&& read) -> decltype(read()) {
    // Emptied first, so the read itself may also set msg without throwing, as viewDefinition does
    // for a missing query.
    msg.clear();
    try {
        return read();
    } catch (const std::exception&) {
        msg = zelk::CurrentErrorDescription();
        return {};
    }
}

struct KeyRow {
    std::string name;
    std::string type;
    std::string columns;
};

// Rows of one key or index follow each other; their columns are joined in row order.
void addColumn(std::vector<KeyRow>& keys, const std::string& name, const std::string& type, const std::string& column) {
    // Only the last key is compared, so rows must come grouped by name. Rows (IX, a), (IX, b) give
    // one entry "a, b"; an IX row after another key would start a second entry. The type is taken
    // from the group's first row.
    if (keys.empty() || keys.back().name != name) keys.push_back({name, type, {}});
    KeyRow& key = keys.back();
    key.columns += (key.columns.empty() ? "" : ", ") + column;
}

std::shared_ptr<ado::Recordset> keyRecordset(const std::vector<KeyRow>& keys) {
    auto rows = fabricated({"Name", "Type", "Columns"});
    for (const KeyRow& key : keys) rows->loadRow({Variant(key.name), Variant(key.type), Variant(key.columns)});
    // Loading may leave the cursor on the last row, so readers get it at the first; an empty
    // recordset has no first row to move to.
    if (!keys.empty()) rows->moveFirst();
    return rows;
}

}  // namespace

ado::Connection& JetDB::requireOpen() const {
    if (!database_) throw std::runtime_error("No database opened");
    return *database_;
}

std::shared_ptr<ado::Recordset> JetDB::GetIndex(const std::string& table, std::string& msg) {
    return guarded(msg, [&] {
        // The restrictions go by position, and the table name is the fifth of the indexes rowset;
        // an empty Variant leaves a column unrestricted.
        auto rows = requireOpen().openSchema(ado::adSchemaIndexes, {Variant(), Variant(), Variant(), Variant(), Variant(table)});
        std::vector<KeyRow> keys;
        for (; !rows->eof(); rows->moveNext()) {
            const bool primary = rows->fields()["PRIMARY_KEY"].value().toBool();
            const bool unique = rows->fields()["UNIQUE"].value().toBool();
            addColumn(keys, text(*rows, "INDEX_NAME"), primary ? "Primary" : unique ? "Unique" : "Index",
                      text(*rows, "COLUMN_NAME"));
        }
        return keyRecordset(keys);
    });
}

std::shared_ptr<ado::Recordset> JetDB::GetPkFk(const std::string& table, std::string& msg) {
    return guarded(msg, [&] {
        ado::Connection& database = requireOpen();
        std::vector<KeyRow> keys;
        auto primary = database.openSchema(ado::adSchemaPrimaryKeys, {Variant(), Variant(), Variant(table)});
        for (; !primary->eof(); primary->moveNext())
            addColumn(keys, text(*primary, "PK_NAME"), "Primary Key", text(*primary, "COLUMN_NAME"));
        // The sixth restriction is the table holding the foreign key, so keys of other tables that
        // point to this one are not listed. A column reads like "CustomerId -> Customers.Id".
        auto foreign = database.openSchema(ado::adSchemaForeignKeys,
                                           {Variant(), Variant(), Variant(), Variant(), Variant(), Variant(table)});
        for (; !foreign->eof(); foreign->moveNext())
            addColumn(keys, text(*foreign, "FK_NAME"), "Foreign Key",
                      text(*foreign, "FK_COLUMN_NAME") + " -> " + text(*foreign, "PK_TABLE_NAME") + "." +
                          text(*foreign, "PK_COLUMN_NAME"));
        return keyRecordset(keys);
    });
}

std::optional<std::string> JetDB::viewDefinition(const std::string& query, std::string& msg) {
    auto views = requireOpen().openSchema(ado::adSchemaViews, {Variant(), Variant(), Variant(query)});
    if (views->eof()) {
        msg = "Cannot find Query " + query;
        return std::nullopt;
    }
    // A view with a Null definition gives an empty text, which differs from nullopt for a missing
    // one.
    return text(*views, "VIEW_DEFINITION");
}

std::shared_ptr<ado::Recordset> JetDB::GetQueryParameters(const std::string& query, std::string& msg) {
    return guarded(msg, [&]() -> std::shared_ptr<ado::Recordset> {
        if (!viewDefinition(query, msg)) return nullptr;
        return fabricated({"Name", "Direction", "Type", "Value"});
    });
}

std::string JetDB::GetQuerySQL(const std::string& query, std::string& msg) {
    // Both a missing query and an empty definition give "", so callers tell them apart by msg.
    return guarded(msg, [&] { return viewDefinition(query, msg).value_or(std::string()); });
}

bool JetDB::QueryHasParameter(const std::string& query, std::string& msg) {
    // a query definition that the database keeps as a view takes no parameters
    return guarded(msg, [&] {
        // Called for msg alone: the answer is false for a missing query too, and only msg shows
        // the difference.
        viewDefinition(query, msg);
        return false;
    });
}

}  // namespace tarnwick
