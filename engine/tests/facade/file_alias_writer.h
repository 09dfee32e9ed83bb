#pragma once
// One writer of a SQLite file shared by several engine objects and programs: through the
// aliases "db" and "other" of the same file it inserts rows into its own table, counts them,
// updates them all, transfers them into its mirror table and compares the two, in turn. Every
// failure is kept with its step; a writer that meets another's lock waits for it and never
// fails with "database is locked".

#include "automation/collection.h"
#include "automation/engine_error.h"
#include "zelk/tarnwick.h"

#include <string>
#include <vector>

namespace zelk::test_support {

inline std::vector<std::string> tablesOfWriter(const std::string& table) { return {table, table + "_mirror"}; }

inline std::vector<std::string> runFileAliasWriter(ITarnwick& engine, const std::string& table, int operations) {
    std::vector<std::string> failures;
    int written = 0;
    for (int i = 0; i < operations; ++i) {
        const std::string step = table + " step " + std::to_string(i) + ": ";
        try {
            switch (i % 4) {
            case 0: {
                ++written;
                const std::string id = std::to_string(written);
                std::string insert = "insert into [db]." + table + " (id, v) values (" + id + ", " + id + ")";
                if (engine.SQLWrite(insert) != 1) failures.push_back(step + "the insert wrote no row");
                break;
            }
            case 1: {
                std::string count = "select count(*) from [db]." + table;
                if (engine.SQLReadOne(count).toInt32() != written)
                    failures.push_back(step + "the count is not " + std::to_string(written));
                break;
            }
            case 2: {
                std::string update = "update [db]." + table + " set v = v + 1";
                if (engine.SQLWrite(update) != written) failures.push_back(step + "the update missed rows");
                break;
            }
            default: {
                std::int32_t task = 3, updated = 0, inserted = 0, deleted = 0;
                const std::string source = "[db]." + table + "(*id, v)",
                                  mirror = "[other]." + table + "_mirror(*id, v)";
                engine.TransferData(source, mirror, task, updated, inserted, deleted);
                const auto result = engine.CompareData(source, mirror);
                if (result->count() != 1 || result->item(1).toString() != "No difference found.")
                    failures.push_back(step + "the mirror differs after the transfer");
            }
            }
        } catch (const automation::EngineError& error) {
            failures.push_back(step + error.description());
        }
    }
    return failures;
}

}  // namespace zelk::test_support
