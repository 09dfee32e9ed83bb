#pragma once
// What all engine objects of the process share: the program folder, the application
// database's connection and native link, the private folder in which the native library
// writes its result files, and the reporter. The first engine object makes it, every engine object holds it,
// and it is closed when the last one lets it go.

#include "storage/application_database_connection.h"

#include <memory>
#include <string>

namespace ado {
class Connection;
}

namespace zelk {

class IReporter;
class VumoLink;

class EngineShared {
public:
    // The program folder of the App Paths entry of the program, else the current folder;
    // always ending with "/".
    static std::string FindProgramFolder();

    // The shared state of the process, opened for rootDir when no engine object holds it.
    // Raises engine message 65 when the application database cannot be opened and the native
    // library's message 43 when its link cannot connect.
    static std::shared_ptr<EngineShared> Acquire(const std::string& rootDir);

    explicit EngineShared(const std::string& rootDir);
    ~EngineShared();
    EngineShared(const EngineShared&) = delete;
    EngineShared& operator=(const EngineShared&) = delete;

    const std::string& RootDir() const { return rootDir_; }
    const std::string& AppDbPath() const { return paths_.appDbPath; }
    const std::string& UserFunDbPath() const { return paths_.userFunDbPath; }
    const std::shared_ptr<ado::Connection>& AppDbConnection() const { return connection_; }
    const std::shared_ptr<VumoLink>& AppDbLink() const { return link_; }
    // This process's own folder for temporary files, ending with "/"; "" when there is none.
    const std::string& TempFolder() const { return tempFolder_; }
    // The one text reporter of the process (a DbReporter).
    const std::shared_ptr<IReporter>& Reporter() const { return reporter_; }

private:
    void makeTempFolder();

    std::string rootDir_;
    ApplicationDatabasePaths paths_;
    std::shared_ptr<ado::Connection> connection_;
    std::shared_ptr<VumoLink> link_;
    std::string tempFolder_;
    std::string previousTempDir_;
    std::shared_ptr<IReporter> reporter_;
};

}  // namespace zelk
