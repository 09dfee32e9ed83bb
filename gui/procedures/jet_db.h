#pragma once
// One desktop database (an Access database here: a SQLite file) opened for the database window
// of an Access alias, through the desktop-database provider.

#include <memory>
#include <optional>
#include <string>

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace tarnwick {

class JetDB {
public:
    JetDB();
    ~JetDB();
    JetDB(const JetDB&) = delete;
    JetDB& operator=(const JetDB&) = delete;

    // Opens the database file once: True when it is open (the path is remembered); False with
    // the error text, or "Cannot open database " and the path, otherwise.
    bool DbOpen(std::string& path, std::string& msg);
    // Closes the open database: True; False with "No database opened" when none is open, or the
    // error text when closing fails.
    bool DbClose(std::string& msg);

    // The catalogue of the open database. Each read empties msg first; on failure it gives no
    // recordset (False, "") with msg set to the error text.
    // "Name", "Type", "Columns" of the table's indexes (the primary key's too).
    std::shared_ptr<ado::Recordset> GetIndex(const std::string& table, std::string& msg);
    // "Name", "Type", "Columns": the primary key, then each foreign key with its parent.
    std::shared_ptr<ado::Recordset> GetPkFk(const std::string& table, std::string& msg);
    // "Name", "Direction", "Type", "Value" of the query definition's parameters: a query that
    // the database keeps as a view has none.
    std::shared_ptr<ado::Recordset> GetQueryParameters(const std::string& query, std::string& msg);
    // The SQL text of the query definition; "Cannot find Query " and the name when it is missing.
    std::string GetQuerySQL(const std::string& query, std::string& msg);
    bool QueryHasParameter(const std::string& query, std::string& msg);

    bool isOpen() const { return database_ != nullptr; }
    const std::string& path() const { return path_; }
    const std::shared_ptr<ado::Connection>& database() const { return database_; }

private:
    ado::Connection& requireOpen() const;
    // The view's definition; msg "Cannot find Query " and the name when there is none.
    std::optional<std::string> viewDefinition(const std::string& query, std::string& msg);

    std::shared_ptr<ado::Connection> database_;
    std::string path_;
};

}  // namespace tarnwick
