// A transfer that its caller's stop check stops part-way, by every road and export: it ends
// with -5 and "Transfer cancelled.", the rows it counts as written are exactly the rows the
// destination holds, and the log says that it failed. Inside the caller's transaction the
// rows written stay there, counted, until the caller rolls them back.

#include <gtest/gtest.h>

#include "transfer_roads.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

constexpr int kSourceRows = 5000;

struct CancelCase {
    Server from;
    Server to;
    Export which;
    int stopAtCheck;  // the stop check says "stop" the stopAtCheck-th time it is asked
    const char* name;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }
std::string cancelCaseName(const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; }

int checksAsked = 0;
int stopAt = 0;

int32_t stopAtTheChosenCheck() { return ++checksAsked >= stopAt ? 1 : 0; }

class CancelledTransfer : public ::testing::TestWithParam<CancelCase>, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, GetParam().from);
        OPEN_SIDE(target_, GetParam().to);
        // A commit every two row sets (1,000 rows): a transaction of two COPYs, or a group of
        // commits into SQLite.
        commitEvery(1000);
        from_ = source_.table("cancel_src");
        to_ = target_.table("cancel_dst");
        ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from_, kSourceRows, false));
        ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to_));
        checksAsked = 0;
        stopAt = GetParam().stopAtCheck;
        ASSERT_EQ(VumoSetCancelCheck(stopAtTheChosenCheck), 0);
    }
    void TearDown() override {
        VumoSetCancelCheck(nullptr);
        roadSettings() = RoadSettings{};
        closeFiles();
    }

    int32_t transfer(int32_t& ok, int32_t& bad) {
        const std::string columns = arrayColumnList(source_.dialect);
        return transferBy(GetParam().which, insertStatement(to_, columns), target_.conn(),
                          "SELECT " + columns + " FROM " + from_, from_, source_.conn(), ok, bad);
    }

    int32_t targetRows() {
        const Rows rows = readRows(target_.conn(), "SELECT COUNT(*) FROM " + to_);
        return rows.size() == 1 && rows[0][0] ? std::stoi(*rows[0][0]) : -1;
    }

    Side source_, target_;
    std::string from_, to_;
};

TEST_P(CancelledTransfer, StopsPartWayAndCountsWhatTheDestinationKeeps) {
    ASSERT_EQ(OpenLogFile(path("cancel.log").c_str()), 0);
    int32_t ok = -1, bad = -1;
    EXPECT_EQ(transfer(ok, bad), -5);
    EXPECT_EQ(lastSqlError(target_.conn()), "Transfer cancelled.");
    EXPECT_EQ(lastSqlError(source_.conn()), "Transfer cancelled.");
    EXPECT_EQ(checksAsked, GetParam().stopAtCheck) << "nothing more was read once the check said stop";
    EXPECT_GT(ok, 0);
    EXPECT_LT(ok, kSourceRows);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(targetRows(), ok) << "counted as written: exactly what the destination committed";
    closeFiles();
    const std::string log = fileText(path("cancel.log"));
    EXPECT_EQ(occurrences(log, "Transfer failed (-5): Transfer cancelled.\r\n"), 1u) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Roads, CancelledTransfer,
    // Into PostgreSQL a transaction carries two row sets: the stop at the sixth check comes
    // while the third is being sent, and the server rolls it back.
    ::testing::Values(CancelCase{Server::Sqlite, Server::Postgres, Export::Data, 6, "CopyIntoPostgres"},
                      // The stop comes after a transaction's commit was asked, before its
                      // outcome is known: its rows are committed, so they are counted.
                      CancelCase{Server::Sqlite, Server::Postgres, Export::Data, 7, "CopyIntoPostgresWithACopyEnded"},
                      CancelCase{Server::Sqlite, Server::MariaDb, Export::Data, 4, "RowSetsIntoMariaDb"},
                      CancelCase{Server::Postgres, Server::MariaDb, Export::Data, 4, "PostgresIntoMariaDb"},
                      CancelCase{Server::Sqlite, Server::Sqlite, Export::Data, 6, "CommitGroupsIntoSqlite"},
                      CancelCase{Server::Sqlite, Server::Postgres, Export::BlobData, 701, "RowByRowIntoPostgres"},
                      CancelCase{Server::Sqlite, Server::Sqlite, Export::BlobData, 1501, "RowByRowIntoSqlite"},
                      // The chosen transfer asks at each control row and writes by row sets.
                      CancelCase{Server::Sqlite, Server::MariaDb, Export::ChosenData, 1201, "ChosenIntoMariaDb"},
                      CancelCase{Server::Sqlite, Server::Postgres, Export::ChosenData, 1201, "ChosenIntoPostgres"}),
    cancelCaseName);

// The caller's transaction keeps what the cancelled transfer wrote until the caller decides.
TEST(CancelledTransferInATransaction, LeavesItsRowsToTheCaller) {
    Side source, target;
    OPEN_SIDE(source, Server::Sqlite);
    OPEN_SIDE(target, Server::MariaDb);
    const std::string from = source.table("cancel_tx_src"), to = target.table("cancel_tx_dst");
    ASSERT_TRUE(createFixture(source.conn(), source.dialect, from, 2000, false));
    ASSERT_TRUE(createEmptyFixture(target.conn(), target.dialect, to));
    checksAsked = 0;
    stopAt = 3;
    ASSERT_EQ(VumoSetCancelCheck(stopAtTheChosenCheck), 0);
    const std::string columns = arrayColumnList(source.dialect);
    ASSERT_EQ(BeginTrans(target.conn()), 0);
    int32_t ok = -1, bad = -1;
    const int32_t result = TransferData(insertStatement(to, columns).c_str(), target.conn(),
                                        ("SELECT " + columns + " FROM " + from).c_str(), source.conn(), &ok, &bad);
    VumoSetCancelCheck(nullptr);
    EXPECT_EQ(result, -5);
    EXPECT_EQ(ok, 1000) << "two row sets";
    EXPECT_EQ(readRows(target.conn(), "SELECT id FROM " + to).size(), 1000u) << "still in the caller's transaction";
    ASSERT_EQ(RollbackTrans(target.conn()), 0);
    EXPECT_EQ(readRows(target.conn(), "SELECT id FROM " + to).size(), 0u);
}

}  // namespace
}  // namespace vumo::testing
