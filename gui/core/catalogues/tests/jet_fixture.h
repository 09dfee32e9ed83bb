#pragma once
// A desktop database file made for one test from SQL statements, in a folder of its own.

#include "test_services.h"

#include "ado/recordset.h"
#include "automation/collection.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::testing {

// Every row of a recordset, wherever its cursor stands: its cells joined by "|", Null shown
// as "<null>".
inline std::vector<std::string> rowTexts(const ado::Recordset& rows) {
    std::vector<std::string> lines;
    for (std::int64_t row = 1; row <= rows.recordCount(); ++row) {
        std::string line;
        for (std::size_t i = 0; i < rows.fields().count(); ++i) {
            const automation::Variant& value = rows.valueAt(row, i);
            line += (i ? "|" : "") + (value.isNull() ? std::string("<null>") : value.toString());
        }
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> itemTexts(const automation::Collection& items) {
    std::vector<std::string> texts;
    for (const automation::Variant& item : items) texts.push_back(item.toString());
    return texts;
}

class JetFileFixture : public ::testing::Test {
protected:
    void SetUp() override { folder = makeTempFolder("jetdb"); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The file, made with the statements (in the file's default journal mode, as a user's file).
    std::string makeFile(const std::string& name, const std::vector<std::string>& statements) {
        const std::string path = folder + "/" + name;
        sqlite3* database = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
        for (const auto& sql : statements) {
            char* error = nullptr;
            EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
                << sql << ": " << (error ? error : "");
            sqlite3_free(error);
        }
        sqlite3_close(database);
        return path;
    }

    std::string folder;
};

}  // namespace tarnwick::testing
