// A second program that writes through an alias of the test's SQLite file at the same time as
// the test: arguments file, table and number of operations; it prints each failure on a line
// of its own, then "done".

#include "facade/tarnwick.h"
#include "file_alias_writer.h"

#include <cstdlib>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    try {
        auto engine = std::make_shared<zelk::Tarnwick>();
        engine->AddDbAlias("db", argv[1], "", "", "");
        engine->AddDbAlias("other", argv[1], "", "", "");
        for (const std::string& failure : zelk::test_support::runFileAliasWriter(*engine, argv[2], std::atoi(argv[3])))
            std::cout << failure << '\n';
        engine.reset();
        std::cout << "done" << std::endl;
        return 0;
    } catch (const std::exception& error) {
        std::cout << "failed: " << error.what() << std::endl;
        return 1;
    }
}
