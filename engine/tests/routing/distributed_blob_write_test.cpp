// Distributed blob writes between two aliases: an UPDATE applied key pair by key pair and an
// INSERT ... SELECT copied row by row, each with long values larger than the pieces they
// travel in, between SQLite, PostgreSQL and MariaDB; an UPDATE keyed by a date-time.

#include "blob_test_support.h"

#include "stamp_forms.h"

#include "ado/connection.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// A date-time key that another program wrote into SQLite files with any digits of a fraction:
// the source row is read and the target row updated by the range of the texts that read as the
// key's moment, so each update finds its one row on both sides. The files are written by the
// sqlite3 shell, and the key pairs (matched as equal texts of the two files) are one at a time.
TEST_F(DistributedBlobWrite, AnUpdateKeyedByADateTimeFindsItsRowInEveryFractionFormOfSqlite) {
    const std::vector<std::string>& forms = tarnwick::testing::storedStampForms();
    const std::string targetFile = freshSqliteFile();
    engine_->AddDbAlias("lite2", targetFile, "", "", "");
    std::string rows;
    for (std::size_t i = 0; i < forms.size(); ++i)
        rows += std::string(i ? ", " : "") + "('" + forms[i] + "', 'old" + std::to_string(i) + "')";
    ASSERT_TRUE(tarnwick::testing::runSqliteShell(targetFile,
                                                  "CREATE TABLE stamp (at TIMESTAMP NOT NULL PRIMARY KEY, note TEXT);\n"
                                                  "INSERT INTO stamp VALUES " +
                                                      rows + ";\n"));
    const std::string from = uniqueName("tw_stamp_source");
    ASSERT_TRUE(tarnwick::testing::runSqliteShell(liteFile_, "CREATE TABLE " + from + " (at TIMESTAMP, note TEXT);\n"));
    const std::string update = "update [lite2].stamp O, [lite]." + from + " N set O.note = N.note where O.at = N.at";

    std::vector<std::string> notes;
    for (std::size_t i = 0; i < forms.size(); ++i) notes.push_back("old" + std::to_string(i));
    auto target = openSqliteFile(targetFile);
    for (std::size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(forms[i]);
        ASSERT_TRUE(tarnwick::testing::runSqliteShell(liteFile_, "DELETE FROM " + from + ";\nINSERT INTO " + from +
                                                                     " VALUES ('" + forms[i] + "', 'new" +
                                                                     std::to_string(i) + "');\n"));
        EXPECT_EQ(engine_->SQLWriteBlob(update), 1);
        notes[i] = "new" + std::to_string(i);
        Rows expected;
        for (std::size_t j = 0; j < forms.size(); ++j) expected.push_back({forms[j], notes[j]});
        // the key texts as the file holds them, untouched
        EXPECT_EQ(sourceRows(*target, "select cast(at as text), note from stamp order by rowid"), expected);
    }
}

// PostgreSQL and MariaDB compare moments: their date-time keys are matched as before.
TEST_F(DistributedBlobWrite, AnUpdateKeyedByADateTimeBetweenServersFindsEachRow) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::vector<std::string>& forms = tarnwick::testing::storedStampForms();
    const auto servers = blobServers();
    for (const auto& [target, source] :
         std::vector<std::pair<BlobServer, BlobServer>>{{servers[1], servers[2]}, {servers[2], servers[1]}}) {
        SCOPED_TRACE(target.alias + " from " + source.alias);
        const auto typeOf = [](const BlobServer& server) {
            return server.alias == "maria" ? std::string("datetime(6)") : std::string("timestamp(6)");
        };
        std::vector<std::string> targetRows, sourceRowsMade;
        for (std::size_t i = 0; i < forms.size(); ++i) {
            targetRows.push_back("'" + forms[i] + "', 'old" + std::to_string(i) + "'");
            sourceRowsMade.push_back("'" + forms[i] + "', 'new" + std::to_string(i) + "'");
        }
        const std::string into = uniqueName("tw_stamp_target");
        createTable(*target.server, target.alias, into, "at " + typeOf(target) + " primary key, note varchar(20)",
                    targetRows);
        const std::string from = uniqueName("tw_stamp_source");
        createTable(*source.server, source.alias, from, "at " + typeOf(source) + ", note varchar(20)", sourceRowsMade);
        const std::string update = "update [" + target.alias + "]." + into + " O, [" + source.alias + "]." + from +
                                   " N set O.note = N.note where O.at = N.at";
        EXPECT_EQ(engine_->SQLWriteBlob(update), static_cast<std::int32_t>(forms.size()));
        Rows expected;
        for (std::size_t i = 0; i < forms.size(); ++i) expected.push_back({"new" + std::to_string(i)});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sourceRows(*target.server, "select note from " + into + " order by note"), expected);
    }
}

}  // namespace
