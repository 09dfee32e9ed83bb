// Every classification method gives the classes that the generated pairs were made with:
// pairs across SQLite (a file alias and the SQLite data source), PostgreSQL and MariaDB, with
// whole-number, text and composite keys (texts of mixed case, with trailing blanks and
// non-ASCII letters), Nulls, rows in no order on disk, one side empty and key ranges that do
// not meet. Keys given twice, and sides that the database hands over out of key order, are
// refused without a classified row.

#include "classification_test_support.h"

#include "facade/tarnwick.h"
#include "sync/key_region.h"
#include "sync/method_choice.h"
#include "sync/row_classification.h"

#include <gtest/gtest.h>

namespace {

using zelk::ClassTableMask;
using zelk::RowClassification;
using zelk::test_support::ClassificationFixture;
using zelk::test_support::GeneratedPair;
using zelk::test_support::KeyShape;
using zelk::test_support::Presence;
using zelk::test_support::SideEngine;

constexpr ClassTableMask kEveryTable = 511;

class RowClassificationLive : public ClassificationFixture {
protected:
    struct Prepared {
        GeneratedPair generated;
        zelk::ParsedSyncPair pair;
    };

    Prepared prepare(const SideEngine& source, const SideEngine& target, KeyShape shape, Presence presence,
                     unsigned seed, int keys = 48) {
        Prepared made{zelk::test_support::GeneratePair(seed, shape, presence, keys), {}};
        const std::string sourceText = makeSide(source, "tw_cls_s", shape, made.generated.source);
        const std::string targetText = makeSide(target, "tw_cls_t", shape, made.generated.target);
        made.pair = preparePair(sourceText, targetText);
        return made;
    }

    // The key region cannot give its larger side's extra rows.
    static ClassTableMask keyRegionMask(const GeneratedPair& generated) {
        return generated.source.size() < generated.target.size()
                   ? kEveryTable & ~zelk::kTargetExtraKey
                   : kEveryTable & ~(zelk::kSourceExtraAll | zelk::kSourceExtraKey);
    }

    // Each method fills the tables, and gives the same classes to recordsets held in memory.
    void classifyEveryWay(const Prepared& made, KeyShape shape) {
        RowClassification classification(*engine_, *engine_);
        const auto& generated = made.generated;
        {
            SCOPED_TRACE("merge");
            classification.Tables().DropClassTables();
            zelk::ClassRecordsets held(kEveryTable);
            classification.ClassifyByMerge(made.pair, kEveryTable, nullptr, &held);
            expectHeldClasses(generated, held, kEveryTable, shape);
            classification.ClassifyByMerge(made.pair, kEveryTable);
            expectClasses(generated, kEveryTable, shape);
        }
        for (const bool single : {true, false}) {
            SCOPED_TRACE(single ? "key region, one key per read" : "key region, ten keys per read");
            classification.Tables().DropClassTables();
            const ClassTableMask mask = keyRegionMask(generated);
            const auto s = static_cast<std::int64_t>(generated.source.size());
            const auto t = static_cast<std::int64_t>(generated.target.size());
            zelk::ClassRecordsets held(mask);
            zelk::ClassifyByKeyRegion(*engine_, *engine_, s, t, made.pair, mask, single, &held);
            expectHeldClasses(generated, held, mask, shape);
            EXPECT_FALSE(appDbTableExists(zelk::kKeyRegionTable));
            zelk::ClassifyByKeyRegion(*engine_, *engine_, s, t, made.pair, mask, single);
            expectClasses(generated, mask, shape);
            EXPECT_FALSE(appDbTableExists(zelk::kKeyRegionTable));
        }
        {
            SCOPED_TRACE("entry point, comparison");
            classification.Tables().DropClassTables();
            zelk::ClassRecordsets held(30);
            EXPECT_EQ(classification.ClassifyRows(zelk::kTaskCompare, made.pair, held), 30);
            expectHeldClasses(generated, held, 30, shape);
            EXPECT_EQ(classification.ClassifyRows(zelk::kTaskCompare, made.pair), 30);
            expectClasses(generated, 30, shape);
        }
    }
};

// Each engine as the source, the next one as the target ("lite", "sqlite", "pg", "maria" and
// back to "lite"): the pairs take seconds each and run in processes of their own.
class RowClassificationPairs : public RowClassificationLive, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RowClassificationPairs, EveryMethodGivesTheGeneratedClassesOnEveryEnginePair) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    const std::vector<SideEngine> all = engines();
    ASSERT_EQ(all.size(), 4u);
    const std::size_t i = GetParam();
    const SideEngine& source = all[i];
    const SideEngine& target = all[(i + 1) % all.size()];
    unsigned seed = 7 + 3 * static_cast<unsigned>(i);  // the seeds of the pairs before, three shapes each
    for (const KeyShape shape : {KeyShape::Whole, KeyShape::Text, KeyShape::Composite}) {
        SCOPED_TRACE(source.alias + " -> " + target.alias + ", " + zelk::test_support::ShapeName(shape) + " keys");
        classifyEveryWay(prepare(source, target, shape, Presence::Mixed, ++seed), shape);
    }
}

std::string pairName(const ::testing::TestParamInfo<std::size_t>& info) {
    static const char* const names[] = {"LiteToSqlite", "SqliteToPg", "PgToMaria", "MariaToLite"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EnginePairs, RowClassificationPairs, ::testing::Range<std::size_t>(0, 4), pairName);

// Both sides in one desktop file: the walk compares the values as SQLite stores them before it
// converts any.
TEST_F(RowClassificationLive, EveryMethodGivesTheGeneratedClassesWithinOneDesktopFile) {
    const SideEngine lite = engines().front();
    unsigned seed = 41;
    for (const KeyShape shape : {KeyShape::Whole, KeyShape::Text, KeyShape::Composite}) {
        SCOPED_TRACE(lite.alias + " -> " + lite.alias + ", " + zelk::test_support::ShapeName(shape) + " keys");
        classifyEveryWay(prepare(lite, lite, shape, Presence::Mixed, ++seed), shape);
    }
}

TEST_F(RowClassificationLive, OneSideEmptyAndKeyRangesThatDoNotMeet) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    const std::vector<SideEngine> all = engines();
    RowClassification classification(*engine_, *engine_);
    for (const Presence presence : {Presence::SourceOnly, Presence::Disjoint}) {
        const auto made = prepare(all[2], all[3], KeyShape::Text, presence, 3);
        SCOPED_TRACE(presence == Presence::SourceOnly ? "target empty" : "disjoint keys");
        const auto choice = zelk::ChooseClassificationMethod(*engine_, *engine_, 30, made.pair);
        EXPECT_EQ(choice.method, presence == Presence::SourceOnly ? zelk::ClassificationMethod::TargetEmpty
                                                                  : zelk::ClassificationMethod::Merge);
        for (const std::int32_t task : {448, 4, 56}) {
            SCOPED_TRACE(task);
            const ClassTableMask mask = classification.ClassifyRows(task, made.pair);
            expectClasses(made.generated, mask, KeyShape::Text);
        }
    }
}

// A walk that met such a side could pair rows wrongly: each method stops, raising, and drops
// the tables it had begun.
TEST_F(RowClassificationLive, KeysGivenTwiceOrOutOfKeyOrderAreRefused) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    const std::vector<SideEngine> all = engines();
    RowClassification classification(*engine_, *engine_);
    struct Case {
        const char* what;
        std::vector<std::string> sourceRows;
        const char* message;
    };
    const Case cases[] = {
        {"'b' and 'b ' are one key", {"'a', 'x'", "'b', 'y'", "'b ', 'z'", "'c', 'w'"}, "more than once"},
        {"' b' sorts first but compares after 'a'",
         {"'a', 'x'", "' b', 'y'", "'c', 'w'", "'d', 'w'"},
         "do not come in the order of their keys"},
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const SideEngine& targetSide = all[(i + 1) % all.size()];
        for (const Case& c : cases) {
            SCOPED_TRACE(all[i].alias + ": " + c.what);
            const std::string source = zelk::test_support::uniqueName("tw_order_s");
            const std::string target = zelk::test_support::uniqueName("tw_order_t");
            createTable(*all[i].server, all[i].alias, source, "code varchar(10), name varchar(10)", c.sourceRows);
            createTable(*targetSide.server, targetSide.alias, target, "code varchar(10), name varchar(10)",
                        {"'a', 'x'", "'c', 'v'"});
            const zelk::ParsedSyncPair pair = preparePair("[" + all[i].alias + "]." + source + "(*code, name)",
                                                          "[" + targetSide.alias + "]." + target + "(*code, name)");
            classification.Tables().DropClassTables();
            try {
                classification.ClassifyByMerge(pair, kEveryTable);
                ADD_FAILURE() << "classified";
            } catch (const automation::EngineError& error) {
                EXPECT_NE(error.description().find(c.message), std::string::npos) << error.description();
            }
            for (const auto bit : zelk::kClassifiedBits) EXPECT_FALSE(appDbTableExists(zelk::ClassTableName(bit)));
            EXPECT_THROW(classification.ClassifyRows(zelk::kTaskCompare, pair), automation::EngineError);
        }
    }
}

}  // namespace
