#pragma once
// One desktop database (an Access database here: a SQLite file) opened through the DAO engine
// for the database window of an Access alias and the dialogs it lends it to. Every answer is
// a text, a collection of texts or a client-side recordset (JetTextRecordset, or a copy of a
// DAO recordset), read through the desktop-database provider, which the engine and the
// database window read too.
//
// Members that can fail take a last text msg: empty on success, the message on failure, with
// False, no object or "" as the result. The readiness check says "Cannot find DbEngine" without
// an engine and "Database not open" without an open database.

#include "ado/query_definitions.h"
#include "automation/collection.h"
#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ado {
class Connection;
class Recordset;
}  // namespace ado
namespace ui {
class UserInterface;
}

namespace tarnwick {

class DesktopDatabaseEngine;

// A property of a DAO object: its name and its value.
struct DaoProperty {
    std::string Name;
    automation::Variant Value;
};

// A field of a DAO relation: the primary table's column and the foreign table's.
struct DaoRelationField {
    std::string Name;
    std::string ForeignName;
};

class JetDB {
public:
    using EngineNames = std::optional<std::vector<std::string>>;

    // Looks the DAO engine up among engineNames, in order, or among the registered engine
    // classes (ListDaoEngines) when none are given, whose failure is shown on lookupFailures
    // (none: not shown); without one the object exists all the same, with no engine.
    explicit JetDB(EngineNames engineNames = std::nullopt, ui::UserInterface* lookupFailures = nullptr);
    ~JetDB();
    JetDB(const JetDB&) = delete;
    JetDB& operator=(const JetDB&) = delete;

    // The engine class names tried at creation; setting them later changes nothing.
    const EngineNames& DaoEngineNames() const { return daoEngineNames_; }
    void setDaoEngineNames(EngineNames names) { daoEngineNames_ = std::move(names); }
    // The path of the last successful DbOpen; DbClose keeps it.
    const std::string& DbName() const { return dbName_; }
    bool ConnectionOk() const { return database_ != nullptr; }
    bool hasEngine() const { return engine_ != nullptr; }
    const std::shared_ptr<ado::Connection>& database() const { return database_; }

    // Opens the file: True when it is open. "Cannot find dbEngine" without an engine; the
    // engine's text when it cannot open the file. With a database open already, the same file
    // gives True, another one is refused with a message that names the open file.
    bool DbOpen(const std::string& path, std::string& msg);
    // Closes the open database: True; "No database opened" when none is open.
    bool DbClose(std::string& msg);

    // --- catalogue
    // The names of the tables (no views, no system tables), by name.
    std::shared_ptr<automation::Collection> GetTableList(std::string& msg);
    // "Name|Type|Size|Required|DefaultValue|ValidationText|ValidationRule", a row per column.
    std::shared_ptr<ado::Recordset> GetColumns(const std::string& tableName, std::string& msg);
    // "name: a, b" of the primary index; "" when the table has none.
    std::string GetPrimaryKey(const std::string& tableName, std::string& msg);
    // One "name: a, b" line per foreign index, joined by CR LF.
    std::string GetForeignKey(const std::string& tableName, std::string& msg);
    // "Name|Type|Columns": "PK" rows, then "FK" rows.
    std::shared_ptr<ado::Recordset> GetPkFk(const std::string& tableName, std::string& msg);
    // "Name|Type|Columns" of every index but the foreign ones: "Primary Key", "Unique" or "".
    std::shared_ptr<ado::Recordset> GetIndex(const std::string& tableName, std::string& msg);
    // "column: NOT NULL" or "column: NULL" keyed by column: the columns of primary and unique
    // indexes first (always NOT NULL), then the others. A text that starts with "SELECT " is
    // a statement whose result columns are described.
    std::shared_ptr<automation::Collection> GetFieldNullability(const std::string& tableName, std::string& msg);
    // The source table of a linked table; "" for any other (a SQLite file links none).
    std::string FindSourceTable(const std::string& tname, std::string& msg);
    // The names of the database's relations (its foreign keys).
    std::shared_ptr<automation::Collection> GetRelationList(std::string& msg);
    // The relation's properties and field names as texts. An unknown name raises the engine's
    // error to the caller; msg only carries the readiness message.
    bool GetRelation(const std::string& relName, std::string& props, std::string& flds, std::string& msg);
    // "Name: value" lines joined by CR LF.
    static std::string GetProperties(const std::vector<DaoProperty>& prps);
    // The field names, one a line, joined by CR LF.
    static std::string GetFieldNames(const std::vector<DaoRelationField>& flds);

    // --- statements
    // A copy of the rows of a statement (or of a table named alone); reading never writes.
    std::shared_ptr<ado::Recordset> SQLRead(const std::string& query, std::string& msg);

    // --- query definitions (the desktop database's: ado::QueryDefinitions)
    // The query definition; "Cannot find Query " and the name when the database has none.
    std::optional<ado::QueryDefinition> FindQueryDef(const std::string& qname, std::string& msg);
    // A new query: refused with the database's message when the name is taken or SQLite cannot
    // prepare the statement, and then nothing is written.
    bool AddQuery(const std::string& qname, const std::string& qSql, std::string& msg);
    bool DeleteQuery(const std::string& qname, std::string& msg);
    // Replaces the query's SQL (and its view); its parameter values are dropped.
    bool UpdateQuery(const std::string& qname, const std::string& qSql, std::string& msg);
    // The names of the queries by name; an empty collection when there are none.
    std::shared_ptr<automation::Collection> GetQueryList(std::string& msg);
    // The SQL text as entered (a bare view: its CREATE VIEW text).
    std::string GetQuerySQL(const std::string& qname, std::string& msg);
    // "Name|Type|Size|Required|Ordinal" of the columns of a query that returns rows, ordinals
    // from 0; no rows for an action query.
    std::shared_ptr<ado::Recordset> GetQueryFields(const std::string& qname, std::string& msg);
    bool QueryHasParameter(const std::string& qname, std::string& msg);
    // "Name|Direction|Type|Value" of the parameters, the Value cell Null while none is set.
    std::shared_ptr<ado::Recordset> GetQueryParameters(const std::string& qname, std::string& msg);
    // The counts of parameters that take a value (Input, InputOutput) and that give one (all
    // but Input). The three parameter members return True with the message in msg when the
    // query is missing or the database not ready, False only for a raised error.
    bool GetQueryParamCount(const std::string& qname, std::int32_t& inCount, std::int32_t& outCount, std::string& msg);
    // Sets the i-th named parameter to the i-th value, for Input and InputOutput parameters
    // (others are passed over); values are kept for this query while the database is open.
    bool SetQueryInputParam(const std::string& qname, const automation::Collection& pname,
                            const automation::Collection& pval, std::string& msg);
    // New collections of the names and values of the parameters that are not Input.
    bool GetQueryOutputParam(const std::string& qname, std::shared_ptr<automation::Collection>& pname,
                             std::shared_ptr<automation::Collection>& pval, std::string& msg);
    // "Select", "MakeTable", "Append", "Update", "Delete", "DDL", "SetOperation"...; "" for a
    // type without a word.
    std::string GetQueryType(const std::string& qname, std::string& msg);
    // A query that returns rows: a copy of them (rowAffected untouched). An action query: no
    // object, an empty msg and the count of records it changed in rowAffected (the rows of the
    // table made, for a make-table query). A make-table query whose table the file holds
    // already fails with "Table 'name' already exists." unless replaceMadeTable.
    std::shared_ptr<ado::Recordset> RunQuery(const std::string& qname, std::int64_t& rowAffected, std::string& msg,
                                             bool replaceMadeTable = false);
    // A copy of the rows of a query that returns rows, with its parameter values.
    std::shared_ptr<ado::Recordset> OpenRecordset(const std::string& qname, std::string& msg);

    // The tokenizer of the catalogue files: the text from start (1-based) up to the next sep
    // or the end; start moves past that sep. False once start is past the end.
    static bool GetNextToken(std::size_t& start, const std::string& s, char sep, std::string& token);

private:
    bool CheckReady(std::string& msg) const;

    EngineNames daoEngineNames_;
    std::unique_ptr<DesktopDatabaseEngine> engine_;
    std::shared_ptr<ado::Connection> database_;
    std::string dbName_;
};

// The table that the make-table query qname of the database would make and the file holds
// already; "" for any other query, or when the table is still to be made.
std::string MadeTableInTheWay(JetDB& jdb, const std::string& qname, std::string& msg);

}  // namespace tarnwick
