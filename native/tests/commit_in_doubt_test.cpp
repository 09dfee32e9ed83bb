// A destination whose session is lost while one of the transfer's commits is under way: the
// server has made the commit (it holds it, held_commits.h) when the test cuts the session, so
// the rows are kept while the transfer never hears so. The transfer fails, counts only the rows
// whose commits came back, writes none of the rows in doubt again, and its connection answers
// COMMIT_UNKNOWN with "Y"; the same transfer with every commit let go answers "N". By COPY (the
// COPY session's COMMIT of a transaction of two COPYs cut: the rows of both are in doubt) and by
// one INSERT of many rows per row set (the writer's own COMMIT cut).

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

#include "held_commits.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

using tarnwick::testing::HeldCommits;

constexpr int kRows = 3000;

struct DoubtCase {
    const char* name;
    Road road;
    int cutAt;    // the COMMIT whose session is cut (1: the first); 0: none
    int inDoubt;  // the rows of that commit: kept by the server, neither counted nor written again
};

void PrintTo(const DoubtCase& c, std::ostream* out) { *out << c.name; }

class CommitInDoubt : public ::testing::TestWithParam<DoubtCase>, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, Server::Sqlite);
        from_ = source_.table("doubt_src");
        ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from_, kRows, false));
    }
    void TearDown() override {
        roadSettings() = RoadSettings{};
        closeFiles();
    }

    std::string commitUnknown(int32_t conn) {
        char answer[2] = {};
        EXPECT_EQ(GetDbProperty(conn, "COMMIT_UNKNOWN", answer, sizeof answer), 1);
        return answer;
    }

    Side source_;
    std::string from_;
};

TEST_P(CommitInDoubt, TheRowsOfACommitCutOffAreNeitherCountedNorWrittenAgain) {
    TARNWICK_REQUIRE_SOURCE_FROM(spare, tarnwick::testing::sparePostgres(), "Spare PostgreSQL");
    const DoubtCase& c = GetParam();
    std::atomic<int> commits{0};
    HeldCommits held(spare, [&](const HeldCommits::Commit& commit) {
        if (!commit.statement.starts_with("COMMIT")) return HeldCommits::Decision::LetGo;
        return ++commits == c.cutAt ? HeldCommits::Decision::Cut : HeldCommits::Decision::LetGo;
    });
    ASSERT_TRUE(held.ready()) << held.failure();
    Side target;
    target.channel = std::make_unique<OpenChannel>(connectionStringFor(spare));
    ASSERT_GE(target.conn(), 0) << lastSqlError(-1);
    target.dialect = transferDialect(Server::Postgres);
    const std::string to = target.table("doubt_dst");
    ASSERT_TRUE(createEmptyFixture(target.conn(), target.dialect, to));
    ASSERT_TRUE(executeSql(target.conn(), "GRANT ALL ON " + to + " TO " + held.heldSource().user));
    OpenChannel writer(connectionStringFor(held.heldSource()));
    ASSERT_GE(writer.handle(), 0) << lastSqlError(-1);
    openOnly(c.road);

    const std::string columns = arrayColumnList(source_.dialect);
    Moved moved;
    moved.result = TransferData(insertStatement(to, columns).c_str(), writer.handle(),
                                ("SELECT " + columns + " FROM " + from_ + " ORDER BY id").c_str(), source_.conn(),
                                &moved.ok, &moved.bad);

    const Rows kept = readRows(target.conn(), "SELECT COUNT(*), COUNT(DISTINCT id), MAX(id) FROM " + to);
    ASSERT_EQ(kept.size(), 1u);
    const int rows = std::stoi(kept[0][0].value_or("-1"));
    EXPECT_EQ(kept[0][1], kept[0][0]) << "no row written twice";
    EXPECT_EQ(moved.bad, 0);
    if (c.cutAt == 0) {
        EXPECT_EQ(moved.result, kRows) << lastSqlError(writer.handle());
        EXPECT_EQ(moved.ok, kRows);
        EXPECT_EQ(rows, kRows);
        EXPECT_EQ(commitUnknown(writer.handle()), "N");
        return;
    }
    EXPECT_EQ(held.cuts(), 1);
    EXPECT_LT(moved.result, 0);
    EXPECT_GT(moved.ok, 0) << "the commits before the cut one came back";
    EXPECT_EQ(rows, moved.ok + c.inDoubt) << "the server kept the rows of the commit it was not let to answer";
    EXPECT_EQ(kept[0][2], std::optional<std::string>(std::to_string(rows))) << "the rows in order, none skipped";
    EXPECT_EQ(commitUnknown(writer.handle()), "Y");
}

INSTANTIATE_TEST_SUITE_P(Roads, CommitInDoubt,
                         ::testing::Values(DoubtCase{"CopyCutAtTheSecondCommit", Road::Copy, 2, 1000},
                                           DoubtCase{"InsertCutAtTheThirdCommit", Road::MultiRow, 3, 500},
                                           DoubtCase{"CopyWithEveryCommitAnswered", Road::Copy, 0, 0},
                                           DoubtCase{"InsertWithEveryCommitAnswered", Road::MultiRow, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vumo::testing
