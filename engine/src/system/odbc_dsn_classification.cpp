#include "system/odbc_dsn_classification.h"

#include "automation/vb_text.h"
#include "registry/registry_key.h"
#include "zelk/blank_trimming.h"
#include "zelk/registry_access.h"

#include <array>
#include <optional>
#include <string_view>

namespace zelk {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The data source's value, trimmed; nothing when it cannot be read. Values are not cut to
// a fixed buffer: a long database path must reach the alias whole.
std::optional<std::string> dsnValue(const std::string& name, const std::string& valueName) {
    std::string text;
    std::int32_t number = 0;
    if (ReadRegistryValue(registry::kLocalMachine, "SOFTWARE\\ODBC\\ODBC.INI\\" + name, valueName, text, number) != 0)
        return std::nullopt;
    return TrimBlankChars(text);
}

struct ServerDriver {
    std::string_view filePart;  // found in the driver path
    std::uint8_t dsnClass;
    std::string_view locationValue;
};

// Drivers of database servers by a part of their library's file name: Windows drivers as
// the registry names them, and their Linux counterparts (Microsoft's and FreeTDS's SQL
// Server drivers, Oracle's libsqora, IBM's libdb2).
constexpr std::array<ServerDriver, 7> kServerDrivers{{
    {"sqlsrv", kDsnSqlServer, "Server"},
    {"msodbcsql", kDsnSqlServer, "Server"},
    {"tdsodbc", kDsnSqlServer, "Server"},
    {"sqora", kDsnOracle, "ServerName"},
    {"sqo32", kDsnOracle, "Server"},
    {"msorcl", kDsnOracle, "ConnectString"},
    {"db2", kDsnDb2, "ConnectString"},
}};

std::uint8_t classifyJetSource(const std::string& name, std::string& location) {
    auto folder = dsnValue(name, "DBQ");
    if (!folder) folder = dsnValue(name, "DefaultDir");
    if (folder) location = *folder;
    if (contains(automation::LCase(location), ".mdb")) return kDsnDesktopDatabase;
    auto fileKind = dsnValue(name, "FIL");
    if (!fileKind) return kDsnDesktopFiles;
    const std::string kind = automation::LCase(*fileKind);
    if (contains(kind, "text"))
        location += "/*.txt";
    else if (contains(kind, "dbase"))
        location += "/*.dbf";
    else if (contains(kind, "paradox"))
        location += "/*.db";
    return kDsnDesktopFiles;
}

}  // namespace

std::uint8_t ClassifyOdbcDsn(const std::string& name, std::string& location, std::string& driverFile) {
    auto driver = dsnValue(name, "Driver");
    if (!driver) return kDsnNoDriver;
    const std::string driverPath = automation::LCase(*driver);
    auto slash = driverPath.find_last_of("/\\");
    driverFile = slash == std::string::npos ? driverPath : driverPath.substr(slash + 1);

    if (contains(driverPath, "odbcjt")) return classifyJetSource(name, location);
    // The SQLite driver reaches a database file: the desktop database of this system.
    if (contains(driverFile, "sqlite")) {
        location = dsnValue(name, "Database").value_or("");
        return kDsnDesktopDatabase;
    }
    for (const auto& server : kServerDrivers) {
        if (!contains(driverPath, server.filePart)) continue;
        if (auto value = dsnValue(name, std::string(server.locationValue))) location = *value;
        return server.dsnClass;
    }
    location.clear();
    return kDsnOther;
}

}  // namespace zelk
