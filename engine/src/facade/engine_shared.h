#pragma once
// What an engine object holds of the program: the program folder, its own connection and
// native link to the application database (so that engine objects on several threads never
// share one), and what all engine objects of the process share: the private folder in which
// the native library writes its result files, and the reporter. The first engine object makes
// the shared part, every engine object holds it, and it goes when the last one lets it go.

#include "storage/application_database_connection.h"

#include <memory>
#include <string>
#include <string_view>

namespace ado {
class Connection;
}

namespace zelk {

class IReporter;
class VumoLink;
struct EngineProcessState;

// Removes the process folders in parent ("<prefix><pid>-<start ticks>-XXXXXX") whose process
// has ended: the folders of programs that were killed. Only real folders of this user go;
// returns how many. Never fails towards its caller.
int SweepEndedProcessFolders(const std::string& parent, std::string_view prefix) noexcept;

class EngineShared {
public:
    // The program folder of the App Paths entry of the program, else the current folder;
    // always ending with "/".
    static std::string FindProgramFolder();

    // An engine object's state: its own connections to the application database of rootDir,
    // and the process's shared part, made when no engine object holds it. Raises engine
    // message 65 when the application database cannot be opened and the native library's
    // message 43 when its link cannot connect.
    static std::shared_ptr<EngineShared> Acquire(const std::string& rootDir);

    EngineShared(const std::string& rootDir, std::shared_ptr<EngineProcessState> process);
    ~EngineShared();
    EngineShared(const EngineShared&) = delete;
    EngineShared& operator=(const EngineShared&) = delete;

    const std::string& RootDir() const { return rootDir_; }
    const std::string& AppDbPath() const { return paths_.appDbPath; }
    const std::string& UserFunDbPath() const { return paths_.userFunDbPath; }
    const std::shared_ptr<ado::Connection>& AppDbConnection() const { return connection_; }
    const std::shared_ptr<VumoLink>& AppDbLink() const { return link_; }
    // This process's own folder for temporary files, ending with "/"; "" when there is none.
    const std::string& TempFolder() const;
    // The one text reporter of the process (a DbReporter).
    const std::shared_ptr<IReporter>& Reporter() const;

private:
    std::string rootDir_;
    ApplicationDatabasePaths paths_;
    std::shared_ptr<EngineProcessState> process_;
    std::shared_ptr<ado::Connection> connection_;
    std::shared_ptr<VumoLink> link_;
};

}  // namespace zelk
