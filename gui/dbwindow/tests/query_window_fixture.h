#pragma once
// A test of database windows opened on aliases of its own: SQLite files through the program's
// provider or the SQLite3 ODBC driver, or the test servers' data sources; statements run from
// the query box and the result read from the status panels and the grid.

#include "private_odbc_ini.h"

#include "dbwindow/form_sub_main.h"

#include "common/framework/program_context.h"
#include "common/results/data_grid.h"
#include "common/testing/program_fixture.h"

#include "zelk/tarnwick.h"

#include "ado/recordset.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::testing {

class QueryWindowFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        std::filesystem::create_directories(home + "/temp");
        context->setProgramTempDir(home + "/temp");
    }

    void TearDown() override {
        for (auto& window : windows) window.reset();
        odbcIni.restore();
        if (QWidget* help = context->openForms().Item("DlgTypeHelp")) delete help;
        ProgramFixture::TearDown();
    }

    FormSubMain& openWindow(const std::string& aliasName) {
        windows.push_back(std::make_unique<FormSubMain>(*context, nullptr));
        auto alias = engine->GetDbAlias(aliasName);
        windows.back()->Initialize(alias);
        return *windows.back();
    }

    // A SQLite file reached through the program's own provider ("lab") or the SQLite3 ODBC
    // driver ("labodbc").
    FormSubMain& openSqlite(const std::string& aliasName, const std::vector<std::string>& statements) {
        const std::string path = makeSqliteFile(aliasName + ".db", statements);
        if (aliasName.find("odbc") == std::string::npos) {
            engine->AddDbAlias(aliasName, path, "", "", "");
        } else {
            odbcIni.add(home, "[" + aliasName + "_dsn]\nDriver=SQLite3\nDatabase=" + path + "\n");
            engine->AddDbAlias(aliasName, "", aliasName + "_dsn", "", "");
        }
        return openWindow(aliasName);
    }

    static void run(FormSubMain& form, const std::string& text) {
        form.txtQuery().setPlainText(QString::fromStdString(text));
        form.Toolbar1().findChild<QAction*>("exe_qry")->trigger();
    }
    static QString panel(FormSubMain& form, const char* key) { return form.StatusPanel(key).text(); }
    static ado::Recordset& shown(FormSubMain& form) { return *form.DataGridQuery().dataSource(); }
    static QAction& action(FormSubMain& form, const char* name) { return *form.findChild<QAction*>(name); }
    static std::string cell(FormSubMain& form, std::int64_t row, std::size_t field) {
        return shown(form).valueAt(row, field).textOrEmpty();
    }

    std::vector<std::unique_ptr<FormSubMain>> windows;
    testing::UserOdbcIni odbcIni;
};

inline std::string fileContents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace tarnwick::testing
