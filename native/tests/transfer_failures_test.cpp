// Transfers that cannot go as asked: a write statement whose markers do not match the source's
// columns, and a statement the destination cannot run at all. Each ends with a code and its
// reason and writes nothing. (A destination server that stops in the middle: the record-file
// tests.)

#include <gtest/gtest.h>

#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

// Destinations of every driver, fed from a SQLite source of rows (id, name).
class FailingTransfer : public ::testing::TestWithParam<DriverCase>, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, Server::Sqlite);
        OPEN_SIDE(target_, GetParam().server);
        from_ = source_.table("fail_src");
        ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from_ + " (id INTEGER, name VARCHAR(20))"));
        ASSERT_TRUE(executeSql(source_.conn(), "INSERT INTO " + from_ + " VALUES (1, 'a'), (2, 'b'), (3, NULL)"));
    }
    void TearDown() override { closeFiles(); }

    int32_t transfer(Export which, const std::string& write) {
        int32_t ok = 0, bad = 0;
        return transferBy(which, write, target_.conn(), "SELECT id, name FROM " + from_, from_, source_.conn(), ok,
                          bad);
    }

    size_t targetRows(const std::string& table) { return readRows(target_.conn(), "SELECT id FROM " + table).size(); }

    Side source_, target_;
    std::string from_;
};

TEST_P(FailingTransfer, MarkersThatDoNotMatchTheSourceColumnsGiveMinusSixteenAndWriteNothing) {
    const std::string to = target_.table("fail_markers");
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER, name VARCHAR(20), extra INTEGER)"));
    const std::vector<std::string> writes = {
        "INSERT INTO " + to + " (id) VALUES (?)",                     // one marker for two columns
        "INSERT INTO " + to + " (id, name, extra) VALUES (?, ?, ?)",  // three markers for two columns
        "INSERT INTO " + to + " (id, name) VALUES (?, '?')",          // a quoted "?" is no marker
    };
    for (const Export which : {Export::Data, Export::BlobData, Export::ChosenData}) {
        for (const std::string& write : writes) {
            SCOPED_TRACE(std::string(exportName(which)) + ": " + write);
            ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);
            EXPECT_EQ(transfer(which, write), -16);
            CloseOkRecordFile();
            EXPECT_EQ(targetRows(to), 0u);
            EXPECT_EQ(fileText(path("ok.xml")), "") << "not even a head";
        }
    }
}

// A write statement that no row can pass (more values than the table has columns) ends the
// transfer with the driver's text instead of refusing every row; so does one that names a
// missing column.
TEST_P(FailingTransfer, AStatementThatCannotRunEndsTheTransferWithTheDriversText) {
    const std::string to = target_.table("fail_stmt");
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER)"));
    ASSERT_EQ(OpenLogFile(path("stmt.log").c_str()), 0);
    int expectedLines = 0;
    for (const Export which : {Export::Data, Export::BlobData, Export::ChosenData}) {
        for (const std::string& write :
             {"INSERT INTO " + to + " VALUES (?, ?)", "INSERT INTO " + to + " (id, nothing_here) VALUES (?, ?)"}) {
            SCOPED_TRACE(std::string(exportName(which)) + ": " + write);
            EXPECT_EQ(transfer(which, write), -5);
            EXPECT_NE(lastSqlError(target_.conn()), "");
            ++expectedLines;
        }
    }
    CloseLogFile();
    const std::string log = fileText(path("stmt.log"));
    EXPECT_EQ(occurrences(log, "Transfer failed (-5): "), static_cast<size_t>(expectedLines)) << log;
    EXPECT_EQ(occurrences(log, "Transfer failed (-5): \r\n"), 0u) << "each with the driver's text";
    EXPECT_EQ(targetRows(to), 0u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, FailingTransfer, ::testing::ValuesIn(allDrivers()), driverCaseName);

}  // namespace
}  // namespace vumo::testing
