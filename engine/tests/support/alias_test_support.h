#pragma once
// Helpers of the alias tests: aliases on the test services' data sources and on fresh SQLite
// files, SQL run through the data-access layer, the native library's result folder, and the
// messages the engine shows.

#include "test_services.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/collection.h"
#include "ui/headless_user_interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelk {
class DbAlias;
}

namespace zelk::test_support {

using tarnwick::testing::DataSource;
using tarnwick::testing::Server;

// Points the native library's result files at a fresh folder of this test.
void useFreshNativeTempDir();

// A name made once per call (of this process and a counter), so tests running side by side or
// one after another in one process keep to their own tables.
std::string uniqueName(const std::string& stem);

// A new SQLite database file (suffix ".db") in a fresh folder, with the statements run.
std::string freshSqliteFile(const std::vector<std::string>& statements = {});

// An open connection of the data-access layer to the data source.
std::shared_ptr<ado::Connection> openConnection(const DataSource& source);
std::shared_ptr<ado::Connection> openSqliteFile(const std::string& path);
// Runs each statement; the test fails at the first one refused.
void runStatements(ado::Connection& connection, const std::vector<std::string>& statements);

// An alias of the data source (a DSN alias) or of a database file or folder.
std::shared_ptr<DbAlias> dsnAlias(const DataSource& source, const std::string& name = "test");
std::shared_ptr<DbAlias> fileAlias(const std::string& database, const std::string& name = "test");

// The column values of every row, read from the first row on (Null as nullopt, byte arrays
// as hexadecimal text, dates as ISO texts).
std::vector<std::vector<std::optional<std::string>>> rowTexts(ado::Recordset& recordset);
// The items of a Collection as texts.
std::vector<std::string> itemTexts(const automation::Collection& collection);

// The messages shown to the user while it lives.
class ShownMessages {
public:
    ShownMessages();
    ~ShownMessages();
    std::vector<std::string> texts() const { return ui_->messages(); }

private:
    std::shared_ptr<ui::HeadlessUserInterface> ui_;
};

}  // namespace zelk::test_support
