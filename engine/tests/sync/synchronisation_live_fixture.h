#pragma once
// The fixture of the synchronisation's end-to-end tests: pairs of tables on every pair of
// engines, a source of 40 rows and a target holding ten of them equal, ten changed and five rows
// of its own, and the target that a transfer task must leave.

#include "sync_test_support.h"

#include "zelk/sync_task_bits.h"

#include <map>

namespace zelk::test_support {

constexpr int kSourceRows = 40;
constexpr int kEqualRows = 10;      // ids 1..10 equal on both sides
constexpr int kDifferingRows = 10;  // ids 11..20 changed in the target
constexpr int kTargetOnlyRows = 5;  // ids 101..105
constexpr int kSourceOnlyRows = kSourceRows - kEqualRows - kDifferingRows;

inline long idOf(const std::vector<std::optional<std::string>>& row) { return std::stol(*row[0]); }

// The target a transfer with the task must leave.
inline Rows transferred(const Rows& source, const Rows& target, std::int32_t task) {
    const bool inserts = (task & 1) != 0 || task == zelk::kTaskRelocate;
    const bool updates = (task & 2) != 0 || task == zelk::kTaskRelocate;
    std::map<long, std::vector<std::optional<std::string>>> result;
    for (const auto& row : target) result[idOf(row)] = row;
    for (const auto& row : source) {
        const auto found = result.find(idOf(row));
        if (found == result.end() ? inserts : updates) result[idOf(row)] = row;
    }
    Rows rows;
    for (auto& [id, row] : result) rows.push_back(std::move(row));
    return rows;
}

class SynchronisationLive : public SyncFixture {
protected:
    struct Pair {
        const SideEngine* source;
        const SideEngine* target;
        std::string sourceTable;
        std::string targetTable;
        std::string sourceText() const { return "[" + source->alias + "]." + sourceTable + "(*id, name, amount, day)"; }
        std::string targetText() const { return "[" + target->alias + "]." + targetTable + "(*id, name, amount, day)"; }
    };

    // A source of 40 rows and a target that holds ten of them equal, ten changed (a text, a
    // Null against a value, an amount) and five rows of its own; empty when asked.
    Pair makePair(const SideEngine& source, const SideEngine& target, bool emptyTarget = false) {
        Pair made{&source, &target, fillRowsTable(*source.server, "tw_syn_s", kSourceRows), {}};
        made.targetTable = fillRowsTable(*target.server, "tw_syn_t", emptyTarget ? 0 : 20);
        if (emptyTarget) return made;
        const std::string& t = made.targetTable;
        runStatements(*target.server,
                      {"update " + t + " set name = 'changed' where id between 11 and 13",
                       "update " + t + " set name = null where id between 14 and 15",
                       "update " + t + " set amount = 1.25 where id between 16 and 20",
                       "insert into " + t +
                           " values (101, 'only ''here''', 1.00, '2001-01-01'), (102, null, null, null), "
                           "(103, 'x', 2.00, '2002-02-02'), (104, '\xC3\xA9t\xC3\xA9', 3.00, null), "
                           "(105, 'y', 4.00, '2005-05-05')"});
        return made;
    }

    Rows sourceNow(const Pair& p) { return comparableRows(*p.source->server, p.sourceTable); }
    Rows targetNow(const Pair& p) { return comparableRows(*p.target->server, p.targetTable); }

    // Pairs of every engine with the next two others.
    std::vector<std::pair<SideEngine, SideEngine>> enginePairs() {
        const std::vector<SideEngine> all = engines();
        std::vector<std::pair<SideEngine, SideEngine>> pairs;
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t step = 1; step < all.size(); ++step)
                pairs.emplace_back(all[i], all[(i + step) % all.size()]);
        return pairs;
    }
};

}  // namespace zelk::test_support
