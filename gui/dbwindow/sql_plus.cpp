/*
 * Finds Oracle's programs through the registry and starts SQL*Plus in a terminal on a temporary
 * connect script. StartSqlPlus writes and closes the script first, then starts the terminal with a
 * callback that deletes it. When the start fails, the same callback is run at once, so the file
 * has one owner at each moment.
 */
#include "dbwindow/sql_plus.h"

#include "common/system/shell_commands.h"

#include "zelk/registry_access.h"

#include "automation/engine_error.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tarnwick {
namespace {

// Where the Oracle installers keep the client's home, in the order they are asked.
constexpr const char* kOracleHomePaths[] = {
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\HOME0\\ORACLE_HOME",
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\ORACLE_HOMES\\ORACLE1\\ORACLE_HOME",
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\ALL_HOMES\\ID0\\PATH",
};
constexpr const char* kSqlPlus = "sqlplus";
constexpr const char* kTerminal = "x-terminal-emulator";
constexpr const char* kErrorSource = "OraTool";

// The first path that can be read wins, even if its home turns out to lack the wanted program; the
// later ones are then not asked.
std::string oracleHome() {
    for (const char* path : kOracleHomePaths) {
        std::string home;
        if (zelk::ReadRegistryPath(path, home)) return home;
    }
    return {};
}

[[noreturn]] void raiseStartFailure(const std::string& text) {
    throw automation::EngineError(automation::vb_error::kFileNotFound, kErrorSource, text);
}

}  // namespace

std::string FindOracleProgram(const std::string& pattern) {
    const std::string home = oracleHome();
    if (home.empty()) return {};
    const QDir bin(QString::fromStdString(home + "/bin"));
    // Sorted by name, so a pattern that matches several files gives the same one each time.
    const QStringList found = bin.entryList({QString::fromStdString(pattern)}, QDir::Files, QDir::Name);
    return found.isEmpty() ? std::string() : bin.filePath(found.front()).toStdString();
}

std::string FindSqlPlus() {
    if (std::string inHome = FindOracleProgram(kSqlPlus); !inHome.empty()) return inHome;
    return QStandardPaths::findExecutable(kSqlPlus).toStdString();
}

std::string GetDsnServerName(const std::string& dsn) {
    std::string server;
    // An empty name would build a path without a data source in it, so it is turned away before
    // the registry is read.
    if (dsn.empty() ||
        !zelk::ReadRegistryPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\" + dsn + "\\ServerName", server))
        return {};
    return server;
}

// For user u, password p, server s and file a.sql the lines are CONNECT u/p@s and @"a.sql". The
// values go in as they are, without escaping.
std::string SqlPlusConnectScript(const SqlPlusRun& run) {
    return "CONNECT " + run.user + "/" + run.password + "@" + run.server + "\n@\"" + run.file + "\"\n";
}

std::string StartSqlPlus(WatchedPrograms& programs, const SqlPlusRun& run, const std::string& privateFolder) {
    const QString folder =
        QString::fromStdString(privateFolder.empty() ? QDir::tempPath().toStdString() : privateFolder);
    // made readable and writable by the user only
    QTemporaryFile script(folder + "/sqlplus_XXXXXX.sql");
    // SQL*Plus reads the file after this function has returned, so the QTemporaryFile object must
    // not delete it on leaving.
    script.setAutoRemove(false);
    if (!script.open()) raiseStartFailure("Cannot write the SQL*Plus connect script in " + folder.toStdString());
    const std::string text = SqlPlusConnectScript(run);
    const bool written =
        script.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    // Closing writes out what is still buffered, before another process opens the file.
    script.close();
    const std::string scriptPath = script.fileName().toStdString();
    if (!written) {
        QFile::remove(script.fileName());
        raiseStartFailure("Cannot write the SQL*Plus connect script " + scriptPath);
    }
    const std::string terminal = QStandardPaths::findExecutable(kTerminal).toStdString();
    const std::vector<std::string> arguments{"-e", run.sqlplus, "/nolog", "@" + scriptPath};
    // Holds its own copy of the path, because it may run long after the locals here are gone.
    const auto removeScript = [path = script.fileName()] { QFile::remove(path); };
    if (terminal.empty() || !StartProgramThen(programs, terminal, arguments, removeScript)) {
        removeScript();
        raiseStartFailure("Cannot start SQL*Plus in a terminal (" + std::string(kTerminal) + ")");
    }
    return std::string(kTerminal) + " -e " + run.sqlplus + " /nolog @" + scriptPath;
}

}  // namespace tarnwick
