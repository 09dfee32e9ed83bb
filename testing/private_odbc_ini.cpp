#include "private_odbc_ini.h"

#include <gtest/gtest.h>
#include <odbcinst.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace tarnwick::testing {
namespace {

constexpr const char* kDrivers = "odbcinst.ini";
constexpr const char* kSources = "odbc.ini";

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The system folder of the process: the files of the folder it was started with (unixODBC's
// own /etc when none was named), copied before the driver manager first looks for them.
class ProcessOdbcFolder {
public:
    ProcessOdbcFolder() : path_(makeTempFolder("odbc-system")), scratch_(path_ + "/cache-reset.ini") {
        const std::string given = variable("ODBCSYSINI").value_or("/etc");
        drivers_ = fileContents(given + "/" + variable("ODBCINSTINI").value_or(kDrivers));
        sources_ = fileContents(given + "/" + kSources);
        putBack();
        ::setenv("ODBCSYSINI", path_.c_str(), 1);
        ::setenv("ODBCINSTINI", kDrivers, 1);
    }
    ~ProcessOdbcFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ProcessOdbcFolder(const ProcessOdbcFolder&) = delete;
    ProcessOdbcFolder& operator=(const ProcessOdbcFolder&) = delete;

    void write(const std::string& drivers, const std::string& sources) const {
        writeText(path_ + "/" + kDrivers, drivers);
        writeText(path_ + "/" + kSources, sources);
        forgetCachedValues();
    }
    void putBack() const { write(drivers_, sources_); }

    // What differs from the files the process started with: "" when nothing does.
    std::string changes() const {
        std::string found;
        for (const auto& [name, text] : {std::pair{kDrivers, &drivers_}, std::pair{kSources, &sources_}})
            if (fileContents(path_ + "/" + name) != *text)
                found += std::string(name) + " of " + path_ + " was changed; ";
        return found;
    }

    // unixODBC has no call that only empties its cache of values read; writing a value does so
    // too, so one is written into a file of the folder's own.
    void forgetCachedValues() const { SQLWritePrivateProfileString("cache", "reset", "1", scratch_.c_str()); }

private:
    std::string path_;
    std::string scratch_;
    std::string drivers_;
    std::string sources_;
};

const ProcessOdbcFolder& processFolder() {
    static const ProcessOdbcFolder folder;
    return folder;
}

// The driver manager's settings as a test found them: a test that ends with others fails.
class LeftBehindSettings : public ::testing::EmptyTestEventListener {
    static constexpr const char* kVariables[] = {"ODBCSYSINI", "ODBCINSTINI", "ODBCINI"};

    void OnTestStart(const ::testing::TestInfo&) override {
        forgetCachedOdbcValues();
        for (std::size_t i = 0; i < std::size(kVariables); ++i) found_[i] = variable(kVariables[i]);
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        for (std::size_t i = 0; i < std::size(kVariables); ++i)
            EXPECT_EQ(variable(kVariables[i]), found_[i]) << "the test left " << kVariables[i] << " changed";
        const std::string changes = processFolder().changes();
        EXPECT_EQ(changes, "") << "the test left ODBC settings behind";
        if (!changes.empty()) processFolder().putBack();
        forgetCachedOdbcValues();
    }

    std::optional<std::string> found_[std::size(kVariables)];
};

// Before the first test, so before the driver manager first looks for its folder.
[[maybe_unused]] const bool kSetUpAtStart = [] {
    processFolder();
    // gtest owns its listeners and deletes them at the end of the program
    ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<LeftBehindSettings>().release());
    return true;
}();

}  // namespace

void forgetCachedOdbcValues() { processFolder().forgetCachedValues(); }

PrivateOdbcIni::PrivateOdbcIni(const std::string& odbcinst, const std::string& odbc, const std::string& userOdbc)
    : folder_(makeTempFolder("odbcini")) {
    writeText(folder_ + "/user-odbc.ini", userOdbc);
    env_.emplace("ODBCINI", folder_ + "/user-odbc.ini");
    processFolder().write(odbcinst, odbc);
}

PrivateOdbcIni::~PrivateOdbcIni() {
    env_.reset();
    processFolder().putBack();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void UserOdbcIni::add(const std::string& folder, const std::string& section) {
    const std::string file = folder + "/odbc.ini";
    std::ofstream(file, std::ios::app) << section << "\n";
    if (!env_) env_.emplace("ODBCINI", file);
    ::setenv("ODBCINI", file.c_str(), 1);
    forgetCachedOdbcValues();
}

void UserOdbcIni::restore() {
    if (!env_) return;
    env_.reset();
    forgetCachedOdbcValues();
}

}  // namespace tarnwick::testing
