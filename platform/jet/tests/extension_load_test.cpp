/*
 * Loads the built extension into a plain in-memory SQLite connection through SQLite's own loader,
 * then calls its functions and counts its table modules.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "jet/extension.h"
#include "sqlite_fixture.h"

namespace {

TEST(ExtensionLoad, SqliteLoadsTheFileByItsNameAlone) {
    const std::string path = jet::extensionPath();
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    // With a null entry point, SQLite can build the symbol from this name, so renaming the file
    // changes what it looks up.
    EXPECT_EQ(std::filesystem::path(path).filename(), "tarnwickjet.so");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    jet::testing::SqlitePtr db(raw);
    sqlite3_enable_load_extension(raw, 1);
    char* message = nullptr;
    const int rc = sqlite3_load_extension(raw, path.c_str(), nullptr, &message);  // entry point derived from the name
    const std::string text = message ? message : "";
    sqlite3_free(message);
    ASSERT_EQ(rc, SQLITE_OK) << text;
    // Mid counts from 1, and CLng rounds the half to the even 2.
    EXPECT_EQ(jet::testing::evaluate(raw, "SELECT UCase(Mid('abcdef', 2, 3)) || CStr(CLng(2.5))"), "text:BCD2");
    EXPECT_EQ(jet::testing::evaluate(raw, "SELECT count(*) FROM pragma_module_list WHERE name LIKE 'jet_%'"), "int:6");
}

}  // namespace
