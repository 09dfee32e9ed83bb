// Distributed blob writes between two aliases: an UPDATE applied key pair by key pair and an
// INSERT ... SELECT copied row by row, each with long values larger than the pieces they
// travel in, between SQLite, PostgreSQL and MariaDB.

#include "blob_test_support.h"

#include "ado/connection.h"

#include <gtest/gtest.h>

namespace {

using namespace zelk::test_support;
using automation::Variant;

class DistributedBlobWrite : public BlobFixture {
protected:
    // Each database once as the target and once as the source.
    std::vector<std::pair<BlobServer, BlobServer>> pairs() const {
        const auto servers = blobServers();
        return {{servers[1], servers[0]}, {servers[2], servers[1]}, {servers[0], servers[2]}};
    }
    // A table without a key, so that a source may hold a key twice.
    std::string createSourceTable(const BlobServer& server, const std::string& extra = {}) {
        const std::string table = uniqueName("tw_source");
        createTable(*server.server, server.alias, table,
                    "id integer, note " + server.longText + ", body " + server.longBinary + extra, {});
        return table;
    }
    static std::string bytesOf(const Variant& value) {
        if (value.isNull()) return "<null>";
        const automation::ByteArray bytes = value.toBytes();
        return {bytes.begin(), bytes.end()};
    }
    static std::string textOf(const Variant& value) { return value.isNull() ? "<null>" : value.toString(); }

    const std::string text_ = longUtf8Text(70000);
    const std::string large_ = randomBytes(100000, 3);
};

TEST_F(DistributedBlobWrite, AnUpdateTakesEachTargetRowFromItsSourceRow) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    for (const auto& [target, source] : pairs()) {
        SCOPED_TRACE(target.alias + " from " + source.alias);
        ShownMessages shown;
        const std::string into = createBlobTable(target, "tw_target", ", amount numeric(12,2), day date");
        for (int id = 1; id <= 4; ++id)
            insertBlobRow(target, into, id, Variant("old"), bytesValue(std::string(1, '\0')));
        const std::string from = createSourceTable(source, ", amount numeric(12,2), day date");
        insertBlobRow(source, from, 1, Variant(text_), bytesValue(large_));
        insertBlobRow(source, from, 2, Variant::null(), Variant::null());
        insertBlobRow(source, from, 3, Variant("three-a"), bytesValue("a"));
        insertBlobRow(source, from, 3, Variant("three-b"), bytesValue("b"));
        insertBlobRow(source, from, 9, Variant("nine"), bytesValue("9"));
        runStatements(*source.server, {"update " + from + " set amount = -12.5, day = '2024-02-29' where id = 1"});

        std::string update = "update [" + target.alias + "]." + into + " O, [" + source.alias + "]." + from +
                             " N set O.note = N.note, O.body = N.body, O.amount = N.amount, O.day = N.day"
                             " where O.id = N.id";
        // Key 3 pairs with both of its source rows: two key pairs, each updated from the first row.
        EXPECT_EQ(engine_->SQLWriteBlob(update), 4);
        EXPECT_EQ(shown.texts(), std::vector<std::string>(2, "Warning: target value is not unique"));
        EXPECT_TRUE(textOf(cell(target, into, 1, "note")) == text_);
        EXPECT_TRUE(bytesOf(cell(target, into, 1, "body")) == large_);
        EXPECT_EQ(sourceRows(*target.server, "select amount, day from " + into + " where id = 1"),
                  (Rows{{"-12.5", "2024-02-29"}}));
        EXPECT_EQ(textOf(cell(target, into, 2, "note")), "<null>");
        EXPECT_EQ(bytesOf(cell(target, into, 2, "body")), "<null>");
        EXPECT_EQ(textOf(cell(target, into, 3, "note")), "three-a");
        EXPECT_EQ(bytesOf(cell(target, into, 3, "body")), "a");
        EXPECT_EQ(textOf(cell(target, into, 4, "note")), "old") << "a key without a source row stays";
    }
}

TEST_F(DistributedBlobWrite, AnInsertCopiesRowsUntilOneIsRefused) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    for (const auto& [target, source] : pairs()) {
        SCOPED_TRACE(target.alias + " from " + source.alias);
        ShownMessages shown;
        const std::string into = createBlobTable(target, "tw_target");
        insertBlobRow(target, into, 3, Variant("present"), Variant::null());
        const std::string from = createSourceTable(source);
        insertBlobRow(source, from, 1, Variant(text_), bytesValue(large_));
        insertBlobRow(source, from, 2, Variant::null(), Variant::null());
        insertBlobRow(source, from, 3, Variant("refused"), bytesValue("3"));
        insertBlobRow(source, from, 4, Variant("after"), bytesValue("4"));

        std::string insert = "insert into [" + target.alias + "]." + into + " select id, note, body from [" +
                             source.alias + "]." + from + " order by id";
        EXPECT_EQ(engine_->SQLWriteBlob(insert), 2);
        ASSERT_EQ(shown.texts().size(), 1u) << "the refused row's provider text";
        EXPECT_FALSE(shown.texts().front().empty());
        EXPECT_TRUE(textOf(cell(target, into, 1, "note")) == text_);
        EXPECT_TRUE(bytesOf(cell(target, into, 1, "body")) == large_);
        EXPECT_EQ(textOf(cell(target, into, 2, "body")), "<null>");
        EXPECT_EQ(textOf(cell(target, into, 3, "note")), "present");
        EXPECT_EQ(sourceRows(*target.server, "select count(*) from " + into), (Rows{{"3"}}));
    }
}

}  // namespace
