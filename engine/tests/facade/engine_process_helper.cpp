// A program of its own that uses the engine beside the test: it makes a temporary table, a
// temporary file and a workspace save under way, says where they are, and releases its engine
// object when told to (or is killed first).

#include "facade/engine_shared.h"
#include "facade/tarnwick.h"

#include "ado/connection.h"
#include "automation/file_replacement.h"
#include "vumo/vumo.h"

#include <array>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

int main() {
    try {
        auto engine = std::make_shared<zelk::Tarnwick>();
        const std::string table = engine->NewTempTableName();
        engine->Shared().AppDbConnection()->execute("create table " + table + " (x integer)");
        const std::string folder = engine->Shared().TempFolder();
        std::ofstream(folder + "VUMO_00_00_01.XML") << "<xml/>";
        std::array<char, 100> tempDir{};
        GetSetting("TempDir", tempDir.data());
        auto save = std::make_unique<automation::FileReplacement>(engine->Shared().RootDir() + "saved.zelk");
        save->write("half a workspace");
        std::cout << table << '\n' << folder << '\n' << tempDir.data() << '\n' << save->stagedPath() << std::endl;
        std::string line;
        std::getline(std::cin, line);
        save->replaceExisting();
        save.reset();  // its staging folder goes before the test is told
        engine.reset();
        std::cout << "released" << std::endl;
        return 0;
    } catch (const std::exception& error) {
        std::cout << "failed: " << error.what() << std::endl;
        return 1;
    }
}
