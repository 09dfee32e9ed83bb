#pragma once
// A private odbc.ini and odbcinst.ini for one test: the driver manager is pointed at them
// through ODBCSYSINI, ODBCINSTINI and ODBCINI, and the former settings come back afterwards.
// unixODBC takes the folders from the environment once per process and keeps values it read
// for 20 seconds, so a test process uses one private odbc.ini: ctest runs each test of a suite
// that uses one in its own process (PROCESS_PER_TEST of tarnwick_add_tests).

#include "registry/registry_key.h"
#include "scoped_env.h"
#include "test_services.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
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

class PrivateOdbcIni {
public:
    PrivateOdbcIni(const std::string& odbcinst, const std::string& odbc, const std::string& userOdbc = "")
        : folder_(makeTempFolder("odbcini")) {
        write("odbcinst.ini", odbcinst);
        write("odbc.ini", odbc);
        write("user-odbc.ini", userOdbc);
        env_.set("ODBCSYSINI", folder_).set("ODBCINSTINI", std::string("odbcinst.ini"));
        env_.set("ODBCINI", folder_ + "/user-odbc.ini");
    }
    ~PrivateOdbcIni() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    PrivateOdbcIni(const PrivateOdbcIni&) = delete;
    PrivateOdbcIni& operator=(const PrivateOdbcIni&) = delete;

    const std::string& folder() const { return folder_; }

private:
    void write(const std::string& name, const std::string& text) { std::ofstream(folder_ + "/" + name) << text; }
    std::string folder_;
    ScopedEnv env_;
};

}  // namespace tarnwick::testing
