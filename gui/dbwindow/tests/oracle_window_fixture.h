#pragma once
// A database window of an Oracle alias whose server is scripted: the alias's data source is a
// real ODBC data source of the SQLite driver for the native link, while both of the window's connections
// (the alias's own and the Oracle connection of the procedure tools, which names the server
// "ORCL") reach scripted data sources that answer as Oracle's dictionary would. The shipped
// catalogue-query table gives the window its Oracle object groups.

#include "window_fixture.h"

#include "main/form_main.h"

#include "zelk/application_database_setup.h"

#include "ado/recordset.h"
#include "ado/scripted_data_source.h"

#include <QTest>

#include <filesystem>
#include <map>

namespace tarnwick::testing {

class OracleWindowFixture : public DatabaseWindowFixture {
protected:
    static constexpr const char* kUser = "scott";
    // an opening brace and an equals sign: the password must reach the provider as one value
    static constexpr const char* kPassword = "ti{ger=1";

    void SetUp() override {
        DatabaseWindowFixture::SetUp();
        zelk::SetUpApplicationDatabase(home);
        auto catalogue = std::make_shared<ado::Recordset>();
        catalogue->openFile(home + "/" + zelk::kSchemaCatalogFile);
        context->defaultInstance<FormMain>().AllSchemaRst = catalogue;
        aliasSource.setProperty("DBMS Name", automation::Variant("Oracle"));
        aliasSource.setProperty("Driver Name", automation::Variant("MSORCL32.DLL"));
        aliasSource.setProperty("Server Name", automation::Variant("ORCL"));
        aliasSource.answerSchema(ado::adSchemaSchemata, {{{"SCHEMA_NAME", automation::Variant("SALES")}}});
        aliasSource.answerSchema(ado::adSchemaProcedures, {procedureRow("PKG.PROC"), procedureRow("ADD_ROW")});
    }

    void TearDown() override {
        DatabaseWindowFixture::TearDown();
        oracle = nullptr;
    }

    // The server as the procedure tools reach it; without it no Oracle data source exists.
    ado::testing::ScriptedDataSource& addOracleServer() {
        oracle = &scripted.add("ORCL");
        return *oracle;
    }

    FormSubMain& openOracleWindow() {
        // the SQLite driver under a name of its own: a data source of the SQLite driver by its
        // name would be taken for a desktop database file
        const std::string sqliteDriver = installedDriverFile("libsqlite3odbc.so");
        if (sqliteDriver.empty()) throw std::runtime_error("the SQLite ODBC driver libsqlite3odbc.so is not installed");
        const std::string driver = home + "/libscriptedodbc.so";
        std::filesystem::create_symlink(sqliteDriver, driver);
        addUserDsn("[ora_dsn]\nDriver=" + driver +
                   "\nDatabase=" + makeSqliteFile("ora.db", {"CREATE TABLE t (id INTEGER)"}) + "\n");
        engine->AddDbAlias("ora", "", "ora_dsn", kUser, kPassword);
        return openWindow("ora", false);
    }

    // The procedure node under Procedure > SALES, its folder expanded.
    QTreeWidgetItem& procedureNode(const std::string& name) {
        QTreeWidgetItem& root = *window->objectTree().DBOTreeControl().topLevelItem(0);
        QTreeWidgetItem& owner = childNamed(childNamed(root, "Procedure"), "SALES");
        expandNode(*window, owner);
        return childNamed(owner, name);
    }

    // Right-clicks the procedure node, picks that overload when the overload popup shows, then
    // the action in the procedure popup.
    void chooseProcedureAction(QTreeWidgetItem& node, const QString& overload, const QString& action) {
        WhenShown version("pmnuProcVersion", [&](QWidget& shown) { choose(static_cast<QMenu&>(shown), overload); });
        rightClickChoosing(node, "pmnuProc", action);
        EXPECT_EQ(version.fired(), !overload.isEmpty());
    }

    static void choose(QMenu& menu, const QString& caption) {
        versionCaptions.clear();
        for (QAction* item : menu.actions()) {
            if (item->isVisible()) versionCaptions << item->text();
            if (item->text() == caption) menu.setActiveAction(item);
        }
        QTest::keyClick(&menu, Qt::Key_Return);
    }

    static std::map<std::string, automation::Variant> procedureRow(const char* name) {
        return {{"PROCEDURE_SCHEMA", automation::Variant("SALES")}, {"PROCEDURE_NAME", automation::Variant(name)}};
    }

    inline static QStringList versionCaptions;
    ado::testing::ScriptedConnections scripted;
    ado::testing::ScriptedDataSource& aliasSource = scripted.add("ora_dsn");
    ado::testing::ScriptedDataSource* oracle = nullptr;
};

}  // namespace tarnwick::testing
