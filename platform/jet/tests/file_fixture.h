/*
 * Writes and reads back files byte for byte in a folder that lasts as long as its object.
 */
#pragma once
// Files of one test in a fresh folder below the test run's temporary folder.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_services.h"

namespace jet::testing {

class TempFolder {
public:
    TempFolder() : path_(tarnwick::testing::makeTempFolder("jet-")) {}
    ~TempFolder() {
        // Filesystem errors go into ec, so a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

    std::string write(const std::string& name, const std::string& content) const {
        // Binary mode keeps CRLF as given; a file already of that name is replaced.
        std::ofstream out(path_ / name, std::ios::binary);
        out << content;
        return (path_ / name).string();
    }

    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path path_;
};

}  // namespace jet::testing
