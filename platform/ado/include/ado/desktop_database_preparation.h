#pragma once
// The two places where the desktop-database provider lets the Jet layer take part: every
// new SQLite connection is prepared once after it opened (where the SQL extension is loaded),
// and every statement text is prepared just before SQLite compiles it (where references to
// external databases are resolved). Without a preparation set, the Jet layer's is used:
// its SQL extension on every connection and its resolution of references.

#include <memory>
#include <string>

struct sqlite3;

namespace ado {

// The text SQLite runs in place of a statement, and what must live while it runs (attached
// files and temporary tables are undone when keepAlive goes).
struct PreparedStatementText {
    std::string sql;
    std::shared_ptr<void> keepAlive;
};

// The base class changes nothing.
class DesktopDatabasePreparation {
public:
    virtual ~DesktopDatabasePreparation() = default;
    // Called once per connection, right after the file opened and its journal was set.
    virtual void prepareConnection(sqlite3* database, const std::string& path);
    virtual PreparedStatementText prepareStatement(sqlite3* database, const std::string& sql);
};

// The preparation that connections opened from now on use (the Jet layer's when null).
void setDesktopDatabasePreparation(std::shared_ptr<DesktopDatabasePreparation> preparation);
std::shared_ptr<DesktopDatabasePreparation> desktopDatabasePreparation();

}  // namespace ado
