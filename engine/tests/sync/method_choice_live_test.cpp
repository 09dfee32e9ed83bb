// The row counts that choose the classification method are read on each side's own connection,
// both sides at once: they must be the counts the engine's routed read gives, on every pair of
// servers, and where a side's count fails, the failure must be the routed read's.

#include "sync_test_support.h"

#include "facade/tarnwick.h"
#include "sync/method_choice.h"
#include "sync/sync_preparation.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"
#include "zelk/sync_task_bits.h"

#include <gtest/gtest.h>

namespace {

using zelk::test_support::SyncFixture;
using zelk::test_support::uniqueName;

class MethodChoiceLive : public SyncFixture {
protected:
    static std::string failure(const automation::EngineError& error) {
        return std::to_string(error.number()) + ": " + error.description();
    }

    // The count as the engine's routed read gives it, or its failure: number and description.
    std::string routedCount(std::string_view templ, const zelk::ParsedSyncPair& pair) {
        try {
            std::string count = zelk::ExpandTemplate(templ, pair);
            return std::to_string(engine_->SQLReadOne(count).toInt64());
        } catch (const automation::EngineError& error) {
            return failure(error);
        }
    }
};

TEST_F(MethodChoiceLive, CountsAndTheirFailuresAreTheRoutedReads) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string pgTable = uniqueName("tw_mc_p");
    createTable(*pgServer_, "pg", pgTable, "id integer primary key, v integer",
                {"1, 0", "2, 1", "3, 1", "4, 2", "5, 3"});
    const std::string mariaTable = uniqueName("tw_mc_m");
    createTable(*mariaServer_, "maria", mariaTable, "id integer primary key, v integer", {"2, 1", "4, 2", "9, 9"});
    const std::string pgSide = "[pg]." + pgTable + "(*id, v)";
    const std::string mariaSide = "[maria]." + mariaTable + "(*id, v)";
    struct Case {
        std::string source;
        std::string target;
    };
    // Division by zero fails on PostgreSQL only when rows are read: the probes pass it.
    const std::vector<Case> cases{{pgSide, mariaSide},
                                  {mariaSide + " on v > 1", pgSide + " on id < 5"},
                                  {pgSide + " on 1 / (v - v) = 1", mariaSide},
                                  {mariaSide, pgSide + " on 1 / (v - v) = 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        std::string source = c.source;
        std::string target = c.target;
        bool longColumns = false;
        const zelk::ParsedSyncPair pair =
            zelk::SyncPreparation(*engine_, *engine_, *engine_).PrepareSyncDefinitions(source, target, longColumns);
        const std::string sourceCount = routedCount(zelk::sync_statements::kCountSourceRows, pair);
        const std::string targetCount = routedCount(zelk::sync_statements::kCountTargetRows, pair);
        try {
            const zelk::MethodChoice choice =
                zelk::ChooseClassificationMethod(*engine_, *engine_, zelk::ClassTableMaskFor(zelk::kTaskCompare), pair);
            EXPECT_EQ(std::to_string(choice.sourceRows), sourceCount);
            EXPECT_EQ(std::to_string(choice.targetRows), targetCount);
        } catch (const automation::EngineError& error) {
            const bool sourceFailed = sourceCount.find_first_not_of("0123456789") != std::string::npos;
            EXPECT_EQ(failure(error), sourceFailed ? sourceCount : targetCount);
        }
    }
}

}  // namespace
