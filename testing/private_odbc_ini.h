#pragma once
// Drivers and data sources of a test's own, in odbc.ini files that only its process reads, and
// the check that no test leaves any of them behind for the next.
//
// unixODBC takes the folder of the system odbc.ini and odbcinst.ini (ODBCSYSINI) from the
// environment the first time it looks for it and keeps it for the life of the process, and it
// answers each value it read from the same cache for 20 seconds, whichever odbc.ini ODBCINI
// names meanwhile. So a test program that links these helpers gets a system folder of its own
// before its first test (a copy of the one it was started with), whose files a PrivateOdbcIni
// replaces for one test; each change of a test's ODBC settings, and the start and end of each
// test, empties the driver manager's cache. A test that ends with ODBCSYSINI, ODBCINSTINI or
// ODBCINI other than it found them, or with other files in the process's system folder, fails.

#include "registry/registry_key.h"
#include "scoped_env.h"
#include "test_services.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::testing {

// Full path of an installed driver library, "" when it is not installed. Drivers lie in
// /usr/lib/<architecture>/odbc on Debian, or directly in a library folder.
inline std::string installedDriverFile(const std::string& file) {
    std::vector<std::filesystem::path> folders{"/usr/lib", "/usr/local/lib"};
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", ec))
        if (entry.is_directory(ec)) folders.insert(folders.begin(), {entry.path() / "odbc", entry.path()});
    for (const auto& folder : folders)
        if (std::filesystem::exists(folder / file, ec)) return (folder / file).string();
    return "";
}

// The text of a registry value; nothing when the key or the value is missing.
inline std::optional<std::string> registryText(std::uint32_t hive, const std::vector<std::string>& names,
                                               std::string_view value) {
    auto key = registry::Key::open(hive, names);
    if (!key) return std::nullopt;
    auto v = key->value(value);
    if (!v) return std::nullopt;
    return v->text;
}

// Makes the driver manager read odbc.ini and odbcinst.ini afresh at their next use.
void forgetCachedOdbcValues();

// The system odbcinst.ini and odbc.ini of the process hold the test's drivers and data sources,
// and ODBCINI names a user odbc.ini of the test's (userOdbc); all as before when the object goes.
class PrivateOdbcIni {
public:
    PrivateOdbcIni(const std::string& odbcinst, const std::string& odbc, const std::string& userOdbc = "");
    ~PrivateOdbcIni();
    PrivateOdbcIni(const PrivateOdbcIni&) = delete;
    PrivateOdbcIni& operator=(const PrivateOdbcIni&) = delete;

    // The folder of the user odbc.ini.
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::optional<ScopedEnvironment> env_;
};

// Data sources of a test in a user odbc.ini of its own, beside those of the system odbc.ini;
// ODBCINI comes back as it was at restore() or when the object goes.
class UserOdbcIni {
public:
    UserOdbcIni() = default;
    ~UserOdbcIni() { restore(); }
    UserOdbcIni(const UserOdbcIni&) = delete;
    UserOdbcIni& operator=(const UserOdbcIni&) = delete;

    // Appends the section ("[name]\nDriver=...") to folder/odbc.ini and points ODBCINI at it.
    void add(const std::string& folder, const std::string& section);
    void restore();

private:
    std::optional<ScopedEnvironment> env_;
};

}  // namespace tarnwick::testing
