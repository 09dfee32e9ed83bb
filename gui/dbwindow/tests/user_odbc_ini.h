#pragma once
// Data sources of a test's own, in a user odbc.ini in the test's folder that only this process
// reads; ODBCINI is put back as it was when the object goes.

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace tarnwick::testing {

class UserOdbcIni {
public:
    UserOdbcIni() = default;
    UserOdbcIni(const UserOdbcIni&) = delete;
    UserOdbcIni& operator=(const UserOdbcIni&) = delete;
    ~UserOdbcIni() { restore(); }

    // Appends the section ("[name]\nDriver=...") to folder/odbc.ini and points ODBCINI at it.
    void add(const std::string& folder, const std::string& section) {
        if (!saved_) {
            const char* current = std::getenv("ODBCINI");
            saved_ = current ? std::optional<std::string>(current) : std::optional<std::string>(std::string());
            hadValue_ = current != nullptr;
        }
        const std::string file = folder + "/odbc.ini";
        std::ofstream(file, std::ios::app) << section << "\n";
        ::setenv("ODBCINI", file.c_str(), 1);
    }

    void restore() {
        if (!saved_) return;
        if (hadValue_)
            ::setenv("ODBCINI", saved_->c_str(), 1);
        else
            ::unsetenv("ODBCINI");
        saved_.reset();
    }

private:
    std::optional<std::string> saved_;
    bool hadValue_ = false;
};

}  // namespace tarnwick::testing
