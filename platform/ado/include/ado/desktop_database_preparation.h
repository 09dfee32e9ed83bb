#pragma once
// The two places where the desktop-database provider lets the Jet layer take part: every
// new SQLite connection is prepared once after it opened (where the SQL extension is loaded),
// and every statement text is prepared just before SQLite compiles it (where references to
// external databases are resolved). Without a preparation set, both do nothing.

#include <memory>
#include <string>

struct sqlite3;

namespace ado {

class DesktopDatabasePreparation {
public:
    virtual ~DesktopDatabasePreparation() = default;
    // Called once per connection, right after the file opened and its journal was set.
    virtual void prepareConnection(sqlite3* database, const std::string& path);
    // Returns the statement text that SQLite is to run in place of `sql`.
    virtual std::string prepareStatement(sqlite3* database, const std::string& sql);
};

// The preparation that connections opened from now on use (the default one when null).
void setDesktopDatabasePreparation(std::shared_ptr<DesktopDatabasePreparation> preparation);
std::shared_ptr<DesktopDatabasePreparation> desktopDatabasePreparation();

}  // namespace ado
