/*
 * Prepares what the alias tests work on and turns results into plain texts that can be compared.
 * Database files are filled directly through the SQLite library, while connections and later
 * statements go through the data-access layer. Aliases are made from a data source or a database
 * path. While a ShownMessages object lives, the engine's messages go to its own user interface,
 * from which a test reads them.
 */
#include "alias_test_support.h"

#include "aliases/db_alias.h"
#include "facade/alias_lifetime.h"
#include "vumo/vumo.h"
#include "zelk/user_interface.h"

#include "automation/vb_text.h"

#include <sqlite3.h>
#include "test_services.h"

#include <stdexcept>

namespace zelk::test_support {

void useFreshNativeTempDir() {
    const std::string folder = tarnwick::testing::makeTempFolder("vumo");
    PassSetting("TempDir", (folder + "/").c_str());
}

std::string uniqueName(const std::string& stem) { return tarnwick::testing::uniqueName(stem); }

std::string freshSqliteFile(const std::vector<std::string>& statements) {
    const std::string path = tarnwick::testing::makeTempFolder("sqlite") + "/test.db";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create " + path);
    for (const auto& statement : statements) {
        char* error = nullptr;
        if (sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The text belongs to SQLite, so it is copied before it is freed; the database is
            // closed as well, because the throw leaves the function.
            std::string message = error ? error : "?";
            sqlite3_free(error);
            sqlite3_close(db);
            throw std::runtime_error(statement + ": " + message);
        }
    }
    sqlite3_close(db);
    return path;
}

std::shared_ptr<ado::Connection> openConnection(const DataSource& source) {
    auto connection = ado::Connection::create();
    connection->open(source.odbcConnectionString());
    return connection;
}

std::shared_ptr<ado::Connection> openSqliteFile(const std::string& path) {
    auto connection = ado::Connection::create();
    connection->open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + path);
    return connection;
}

void runStatements(ado::Connection& connection, const std::vector<std::string>& statements) {
    for (const auto& statement : statements) {
        try {
            connection.execute(statement, nullptr, ado::adExecuteNoRecords);
        } catch (const automation::EngineError& error) {
            // This marks the test as failed but does not stop it: the remaining statements are
            // skipped and the caller goes on.
            ADD_FAILURE() << statement << ": " << error.description();
            return;
        }
    }
}

std::shared_ptr<DbAlias> dsnAlias(const DataSource& source, const std::string& name) {
    // The values go by position: name, database, data source, user, password. A DSN alias leaves
    // the database empty, a file alias everything but name and database.
    return CreateDbAlias({name, "", source.name, source.user, source.password});
}

std::shared_ptr<DbAlias> fileAlias(const std::string& database, const std::string& name) {
    return CreateDbAlias({name, database, "", "", ""});
}

std::vector<std::vector<std::optional<std::string>>> rowTexts(ado::Recordset& recordset) {
    // The recordset's own text of each value (byte arrays as hexadecimal digits), one row at
    // a time, with separators no value holds.
    const std::string column = "\x1F", null = "\x1E";
    std::vector<std::vector<std::optional<std::string>>> rows;
    if (recordset.recordCount() == 0) return rows;
    recordset.moveFirst();
    while (!recordset.eof()) {
        // Reading one row as text also moves the cursor past it, which is why the loop has no
        // moveNext.
        const std::string line = recordset.getString(ado::adClipString, 1, column, "", null);
        std::vector<std::optional<std::string>> row;
        for (const auto& text : automation::Split(line, column)) {
            // Null has its own mark in the line, so it stays apart from an empty text.
            if (text == null)
                row.emplace_back();
            else
                row.emplace_back(text);
        }
        // A row whose single column is "" gives an empty line and so no item; the resize puts one
        // empty text back, and the row is as wide as the field list.
        row.resize(recordset.fields().count(), std::string());  // Split gives no item for ""
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> itemTexts(const automation::Collection& collection) {
    std::vector<std::string> texts;
    for (const auto& item : collection) texts.push_back(item.textOrEmpty());
    return texts;
}

ShownMessages::ShownMessages() : ui_(std::make_shared<ui::HeadlessUserInterface>()) { SetUserInterface(ui_); }

// Sets no user interface rather than the one before, so two of these objects must not overlap: the
// first to go would cut off the other.
ShownMessages::~ShownMessages() { SetUserInterface(nullptr); }

}  // namespace zelk::test_support
