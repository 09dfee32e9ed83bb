// A command run once for each of many rows: every row arrives as given across the blocks the
// provider sends them in, and a row the database refuses raises its failure, so that the
// caller's transaction leaves no row behind.

#include "ado/command.h"
#include "ado/connection_errors.h"
#include "ado/recordset.h"
#include "automation/vb_date.h"
#include "connection_sources.h"

#include <gtest/gtest.h>

namespace {

using ado::testing::Source;
using automation::Variant;

class CommandRowsTest : public ::testing::TestWithParam<Source> {};

std::shared_ptr<ado::Command> itemInsert(const std::shared_ptr<ado::Connection>& connection) {
    auto insert = ado::Command::create();
    insert->setActiveConnection(connection);
    insert->setCommandText("INSERT INTO item (id, label, price, seen, body) VALUES (?, ?, ?, ?, ?)");
    auto& parameters = insert->parameters();
    parameters.append(insert->createParameter("id", ado::adInteger));
    parameters.append(insert->createParameter("label", ado::adVarWChar, ado::adParamInput, 50));
    auto price = insert->createParameter("price", ado::adNumeric);
    price->setPrecision(10);
    price->setNumericScale(2);
    parameters.append(std::move(price));
    parameters.append(insert->createParameter("seen", ado::adDBTimeStamp));
    parameters.append(insert->createParameter("body", ado::adLongVarWChar, ado::adParamInput, 1 << 30));
    return insert;
}

void createItems(ado::Connection& connection, Source source) {
    const std::string text = source == Source::MariaDb ? "LONGTEXT" : "TEXT";
    connection.execute(
        "CREATE TABLE item (id INTEGER PRIMARY KEY, label VARCHAR(50) NOT NULL, price NUMERIC(10,2), "
        "seen TIMESTAMP NULL, body " +
        text + ")");
}

// Row i's label: of a length that changes from row to row, empty for some, non-ASCII in all.
std::string labelOf(int i) {
    return i % 11 == 0 ? std::string() : "r\xc3\xbc" + std::string(static_cast<std::size_t>(i % 47), 'x');
}

TEST_P(CommandRowsTest, EveryRowArrivesAcrossBlocks) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    createItems(*connection, GetParam());
    constexpr int kRows = 1203;              // more than two blocks of parameter arrays
    const std::string longBody(70000, 'b');  // wider than any other value of its block
    const double seen = automation::dateFromParts({2024, 2, 29, 13, 45, 7});
    int next = 0;
    connection->beginTrans();  // as callers write many rows: a commit per row would take long on SQLite
    const std::int64_t run = itemInsert(connection)->executeForEachRow([&](std::vector<Variant>& values) {
        if (next == kRows) return false;
        const int i = ++next;
        values[0] = Variant(std::int32_t{i});
        values[1] = Variant(labelOf(i));
        values[2] = i % 7 == 0 ? Variant::null() : Variant(*automation::Decimal::parse(std::to_string(i) + ".25"));
        values[3] = i % 5 == 0 ? Variant() : Variant::date(seen + i);
        values[4] = i == 600 ? Variant(longBody) : i % 3 == 0 ? Variant::null() : Variant("body " + std::to_string(i));
        return true;
    });
    connection->commitTrans();
    EXPECT_EQ(run, kRows);

    auto rows = connection->execute("SELECT id, label, price, seen, body FROM item ORDER BY id");
    ASSERT_EQ(rows->recordCount(), kRows);
    for (int i = 1; i <= kRows; ++i, rows->moveNext()) {
        SCOPED_TRACE("row " + std::to_string(i));
        auto& fields = rows->fields();
        ASSERT_EQ(fields["id"].value().toInt32(), i);
        EXPECT_EQ(fields["label"].value().toString(), labelOf(i));
        if (i % 7 == 0)
            EXPECT_TRUE(fields["price"].value().isNull());
        else
            EXPECT_DOUBLE_EQ(fields["price"].value().toDouble(), i + 0.25);
        if (i % 5 == 0)
            EXPECT_TRUE(fields["seen"].value().isNull());
        else
            EXPECT_DOUBLE_EQ(fields["seen"].value().toDate(), seen + i);
        if (i == 600)
            EXPECT_EQ(fields["body"].value().toString(), longBody);
        else if (i % 3 == 0)
            EXPECT_TRUE(fields["body"].value().isNull());
        else
            EXPECT_EQ(fields["body"].value().toString(), "body " + std::to_string(i));
    }
}

// Row 700 of 900 holds a Null where the table takes none: in the second block, after a
// whole block was written.
TEST_P(CommandRowsTest, ARefusedRowRaisesItsFailure) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    createItems(*connection, GetParam());
    int next = 0;
    auto insert = itemInsert(connection);
    connection->beginTrans();
    try {
        insert->executeForEachRow([&](std::vector<Variant>& values) {
            if (next == 900) return false;
            const int i = ++next;
            values[0] = Variant(std::int32_t{i});
            values[1] = i == 700 ? Variant::null() : Variant(labelOf(i));
            return true;
        });
        ADD_FAILURE() << "the refused row went unreported";
    } catch (const ado::ProviderError& error) {
        EXPECT_FALSE(error.records().empty());
    }
    connection->rollbackTrans();
    EXPECT_LE(next, 900);
    auto count = connection->execute("SELECT count(*) FROM item");
    EXPECT_EQ(count->fields().item(std::size_t{0}).value().toInt32(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, CommandRowsTest,
                         ::testing::Values(Source::Desktop, Source::OdbcSqlite, Source::Postgres, Source::MariaDb),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

}  // namespace

// A desktop database keeps the statement of a command run for each row from call to call:
// batch after batch of the same text land, a refused row leaves it ready for the next batch,
// and a table dropped and made anew with its columns in another order is written by name.
TEST(DesktopRowStatement, TheSameTextServesBatchAfterBatch) {
    ADO_REQUIRE_DATABASE(db, Source::Desktop);
    auto connection = db.connect();
    createItems(*connection, Source::Desktop);
    auto insert = itemInsert(connection);
    const auto runBatch = [&](int first, int last, int refused = 0) {
        int next = first - 1;
        return insert->executeForEachRow([&](std::vector<Variant>& values) {
            if (next == last) return false;
            const int i = ++next;
            values[0] = Variant(std::int32_t{i});
            values[1] = i == refused ? Variant::null() : Variant(labelOf(i));
            values[4] = Variant("body " + std::to_string(i));
            return true;
        });
    };
    const auto rowTexts = [&] {
        std::vector<std::string> texts;
        auto rows = connection->execute("SELECT id, label, body FROM item ORDER BY id");
        for (; !rows->eof(); rows->moveNext()) {
            auto& fields = rows->fields();
            texts.push_back(fields["id"].value().toString() + "|" + fields["label"].value().toString() + "|" +
                            fields["body"].value().toString());
        }
        return texts;
    };
    const auto expected = [](std::initializer_list<int> ids) {
        std::vector<std::string> texts;
        for (const int i : ids) texts.push_back(std::to_string(i) + "|" + labelOf(i) + "|body " + std::to_string(i));
        return texts;
    };

    EXPECT_EQ(runBatch(1, 3), 3);
    EXPECT_EQ(runBatch(4, 5), 2);
    EXPECT_THROW(runBatch(6, 8, 7), ado::ProviderError);  // row 6 stays: no transaction is open
    EXPECT_EQ(runBatch(9, 10), 2);
    EXPECT_EQ(rowTexts(), expected({1, 2, 3, 4, 5, 6, 9, 10}));

    connection->execute("DROP TABLE item");
    connection->execute(
        "CREATE TABLE item (body TEXT, seen TIMESTAMP NULL, price NUMERIC(10,2), "
        "label VARCHAR(50) NOT NULL, id INTEGER PRIMARY KEY)");
    EXPECT_EQ(runBatch(11, 12), 2);
    EXPECT_EQ(rowTexts(), expected({11, 12}));
}
