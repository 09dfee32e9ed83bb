// Every statement template that the synchronisation sends through the engine's routing or to
// a side's own link, expanded for a pair prepared on each engine and run there: SQLite (a file
// alias and the SQLite data source), PostgreSQL and MariaDB, with the application database
// holding the classification tables. Each check reads what the statement did.

#include "sync_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "facade/tarnwick.h"
#include "sync/native_transfer.h"
#include "sync/sync_preparation.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

namespace statements = zelk::sync_statements;
using zelk::ExpandTemplate;
using zelk::test_support::Rows;
using zelk::test_support::SyncFixture;
using zelk::test_support::uniqueName;

class SyncStatements : public SyncFixture {
protected:
    // Source (id, code, name, amount) and target (id, code, label, total) on one engine; the
    // source filter keeps ids 1, 2 and 5.
    zelk::ParsedSyncPair prepareOn(const zelk::test_support::SideEngine& side) {
        source_ = uniqueName("tw_src");
        target_ = uniqueName("tw_tgt");
        createTable(*side.server, side.alias, source_,
                    "id integer, code varchar(10), name varchar(40), amount numeric(10,2)",
                    {"1, 'a', 'Ann', 1.50", "2, 'b', 'Bo', 2.00", "3, 'c', null, 3.00", "4, 'd', '{x} 10:30', 4.25",
                     "5, 'e', 'it''s', 5.00"});
        createTable(*side.server, side.alias, target_,
                    "id integer, code varchar(10), label varchar(40), total numeric(10,2)",
                    {"1, 'a', 'Ann', 1.50", "2, 'b', 'old', 9.99", "6, 'f', 'extra', 6.00"});
        std::string source = "[" + side.alias + "]." + source_ +
                             "(*id, *code, name, amount) on name is not null and name <> '{x} 10:30'";
        std::string target = "[" + side.alias + "]." + target_ + "(*id, *code, label, total)";
        bool longColumns = false;
        return zelk::SyncPreparation(*engine_, *engine_, *engine_).PrepareSyncDefinitions(source, target, longColumns);
    }

    std::int32_t write(std::string_view templ, const zelk::ParsedSyncPair& pair) {
        return engine_->SQLWrite(ExpandTemplate(templ, pair), false);
    }

    Rows read(std::string_view templ, const zelk::ParsedSyncPair& pair) {
        std::string query = ExpandTemplate(templ, pair);
        const auto result = engine_->SQLRead(query);
        return result ? zelk::test_support::rowTexts(*result) : Rows{};
    }

    // The target's rows, totals with two decimals whatever the engine gives.
    Rows comparableTarget(ado::Connection& server) {
        Rows rows = sourceRows(server, "select id, code, label, total from " + target_ + " order by id");
        for (auto& row : rows) {
            if (!row[3]) continue;
            char total[32];
            std::snprintf(total, sizeof total, "%.2f", std::stod(*row[3]));
            row[3] = total;
        }
        return rows;
    }

    std::string source_;
    std::string target_;
};

TEST_F(SyncStatements, EachTemplateRunsOnEachEngine) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& side : engines()) {
        SCOPED_TRACE(side.alias);
        dropClassTables();
        const zelk::ParsedSyncPair pair = prepareOn(side);
        ASSERT_EQ(pair.sourceFilter, "s.name is not null and s.name <> '{x} 10:30'");
        ado::Connection& server = *side.server;

        // Classification tables filled from one side in the application database.
        write(statements::kSourceRowsIntoSourceExtra, pair);
        EXPECT_EQ(appDbRows("select id, code from SourceExtraAll order by id"),
                  (Rows{{"1", "a"}, {"2", "b"}, {"5", "e"}}));
        write(statements::kSourceKeysIntoSourceExtra, pair);
        EXPECT_EQ(read(statements::kSourceExtraKeys, pair).size(), 3u);
        write(statements::kTargetKeysIntoTargetExtra, pair);
        EXPECT_EQ(read(statements::kTargetExtraKeys, pair).size(), 3u);
        EXPECT_EQ(read(statements::kSourceExtraRows, pair).size(), 3u);

        // The desktop branch's writes: an update joined to the differing rows, an insert of the
        // extra rows, deletions by the keys of a classification table.
        runOnAppDb({"create table SourceUnlikeAll as select * from SourceExtraAll where id <= 2",
                    "delete from SourceExtraAll where id <> 5", "delete from TargetExtraKey where id <> 6",
                    "create table SourceLikeKey as select id, code from SourceExtraAll where 1 = 2",
                    "insert into SourceLikeKey values (1, 'a')"});
        EXPECT_EQ(read(statements::kSourceUnlikeRows, pair).size(), 2u);
        EXPECT_EQ(read(statements::kSourceUnlikeValues, pair).size(), 2u);
        write(statements::kUpdateTargetFromUnlike, pair);
        write(statements::kInsertTargetFromExtra, pair);
        write(std::string(statements::kDeleteFromTargetWhere) + statements::TargetKeyListed("TargetExtraKey", pair),
              pair);
        EXPECT_EQ(comparableTarget(server),
                  (Rows{{"1", "a", "Ann", "1.50"}, {"2", "b", "Bo", "2.00"}, {"5", "e", "it's", "5.00"}}));
        write(std::string(statements::kDeleteFromSourceWhere) + statements::SourceKeyListed("SourceLikeKey", pair),
              pair);
        EXPECT_EQ(sourceRows(server, "select id from " + source_ + " order by id"), (Rows{{"2"}, {"3"}, {"4"}, {"5"}}));

        // The removal of a relocation on the source's own link, in the source's own SQL.
        zelk::NativeTransfer transfer(*engine_, *engine_, *engine_);
        const std::string removal =
            ExpandTemplate(statements::RemoveSourceRows(transfer.SourceDialect(pair.sourceTable)), pair);
        EXPECT_EQ(engine_->FindAlias(side.alias)->NativeLink()->ExecDirect(removal), 2);
        EXPECT_EQ(sourceRows(server, "select id from " + source_ + " order by id"), (Rows{{"3"}, {"4"}}));

        // Reads of the other classification tables, each made empty with its side's columns.
        runOnAppDb({"create table TargetCommonKey as select id, code from TargetExtraKey where 1 = 2",
                    "create table TargetLikeKey as select * from TargetCommonKey",
                    "create table TargetUnlikeKey as select * from TargetCommonKey",
                    "create table TargetUnlikeAll(id integer, code text, label text, total numeric)",
                    "create table SUCCESS_SEXTRA as select * from SourceLikeKey",
                    "create table SUCCESS_UNLIKE as select * from SourceLikeKey"});
        for (const std::string_view templ :
             {statements::kTargetCommonKeys, statements::kTargetLikeKeys, statements::kTargetUnlikeKeys,
              statements::kTargetUnlikeRows, statements::kSourceLikeKeys, statements::kInsertedSourceKeys,
              statements::kUpdatedSourceKeys})
            EXPECT_LE(read(templ, pair).size(), 1u) << templ;
        EXPECT_EQ(appDbRows(ExpandTemplate(statements::kSourceLikeKeyList, pair)), (Rows{{"1", "a"}}));
        EXPECT_EQ(appDbRows(ExpandTemplate(statements::kSourceExtraKeyList, pair)).size(), 3u);
    }
    dropClassTables();
}

}  // namespace
