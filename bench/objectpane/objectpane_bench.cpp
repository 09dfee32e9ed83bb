// Usage: objectpane_bench [tables]   (20000 when not given; QT_QPA_PLATFORM defaults to offscreen)
// A SQLite database of that many tables as an alias of a real engine, chosen in the main
// window's object pane: first with the catalogue read (uncached), then from the table-name
// cache, and the three table lists filled from the cached list alone. Beside it, measured in
// the same run: the same names added one item at a time to a list box and two combo boxes (the
// pane one would write first), and the sqlite3 shell listing the names (read back and counted).
// Goal: the lists filled in under 1 s.

#include "bare_odbc.h"
#include "bench_services.h"
#include "main/form_main.h"
#include "main/object_pane_commands.h"
#include "main/object_pane_entries.h"

#include "controls/stretchable.h"

#include "common/framework/program_context.h"
#include "common/store/db_infor_store.h"

#include "ui/headless_user_interface.h"
#include "zelk/tarnwick.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

void writeTables(const std::string& path, int tables) {
    std::filesystem::remove(path);
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
    for (int t = 0; t < tables; ++t) {
        const std::string create = "CREATE TABLE \"Table " + std::to_string(t) + "\" (id INTEGER PRIMARY KEY, v TEXT)";
        sqlite3_exec(database, create.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(database);
}

void fillOneByOne(const automation::Collection& names) {
    QListWidget list;
    QComboBox tables;
    QComboBox indexTables;
    for (const automation::Variant& name : names) {
        const QString text = QString::fromStdString(name.toString());
        list.addItem(text);
        tables.addItem(text);
        indexTables.addItem(text);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int tables = argc > 1 ? std::atoi(argv[1]) : 20000;
    const auto home = std::filesystem::temp_directory_path() / "tarnwick_objectpane_bench";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    ::setenv("TARNWICK_HOME", home.c_str(), 1);
    const std::string path = (home / "many.db").string();
    writeTables(path, tables);

    auto userInterface = std::make_shared<ui::HeadlessUserInterface>();
    tarnwick::ProgramContext context(userInterface);
    context.setEngine(zelk::CreateTarnwick());
    context.engine()->AddDbAlias("many", path);
    bool checked = false;
    {
        tarnwick::FormMain main(context, nullptr);
        auto* aliases = main.findChild<QComboBox*>("DBO_AliasCombo");
        aliases->addItem("many");
        aliases->setCurrentIndex(0);
        const double uncached = bench::millisecondsOf([&] { main.objectPane().DBO_AliasCombo_Click(); });
        const double cached = bench::millisecondsOf([&] { main.objectPane().DBO_AliasCombo_Click(); });
        const auto names = context.tableCache().GetCachedTables("many");
        const int listed = main.findChild<QListWidget*>("DBO_TableList")->count();
        main.findChild<QListWidget*>("DBO_TableList")->clear();
        main.findChild<QComboBox*>("DBO_TableCombo")->clear();
        main.findChild<QComboBox*>("DBO_IndexTableCombo")->clear();
        const double fill = bench::millisecondsOf([&] { tarnwick::FillTableLists(main.DBO_Stretch(), *names); });
        const double oneByOne = bench::millisecondsOf([&] { fillOneByOne(*names); });
        // The shell's names read back and counted, so that it is known to have listed them all.
        long long shellNames = 0;
        const double shell = bench::millisecondsOf([&] {
            shellNames = bench::countInOutput(
                "sqlite3 '" + path + "' \"SELECT name FROM sqlite_master WHERE type='table'\"", "\n");
        });
        std::printf("%d tables (%d listed)\n", tables, listed);
        std::printf("object pane: alias chosen, catalogue read   %8.1f ms\n", uncached);
        std::printf("             alias chosen again, cached     %8.1f ms\n", cached);
        std::printf("             three lists filled             %8.1f ms (goal < 1000)\n", fill);
        std::printf("lists filled one item at a time             %8.1f ms\n", oneByOne);
        std::printf("sqlite3 shell listing the table names       %8.1f ms (%lld names)\n", shell, shellNames);
        checked = listed == tables && shellNames == tables && static_cast<int>(names->count()) == tables;
        std::printf("check: pane %d, cache %d, shell %lld names of %d tables: %s\n", listed,
                    static_cast<int>(names->count()), shellNames, tables, checked ? "all listed" : "NAMES MISSING");
    }
    for (const std::string& message : userInterface->messages()) std::printf("message: %s\n", message.c_str());
    context.setEngine(nullptr);
    std::filesystem::remove_all(home);
    return checked ? 0 : 1;
}
