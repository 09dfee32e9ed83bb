#pragma once
// One desktop database (an Access database here: a SQLite file) opened for the database window
// of an Access alias, through the desktop-database provider.

#include <memory>
#include <string>

namespace ado {
class Connection;
}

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

    bool isOpen() const { return database_ != nullptr; }
    const std::string& path() const { return path_; }
    const std::shared_ptr<ado::Connection>& database() const { return database_; }

private:
    std::shared_ptr<ado::Connection> database_;
    std::string path_;
};

}  // namespace tarnwick
