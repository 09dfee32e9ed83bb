// Single long values between files and cells through the engine (the native library's blob
// exports), the blob writes of one alias, and the refusals of statements the blob entry
// points do not take.

#include "blob_test_support.h"

#include "ado/connection.h"
#include "automation/collection.h"
#include "routing/parameterised_update.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace zelk::test_support;
using automation::Variant;

class BlobStatements : public BlobFixture {
protected:
    // GoogleTest builds a new fixture object for each test, so each test asks for its own folder
    // and the file names can be reused.
    std::string files_ = tarnwick::testing::makeTempFolder("blobfiles");
};

// Gives the engine message number, such as 44, by subtracting the base of the error numbers. The
// result is -1 when the call raises nothing; exceptions of other types pass through to the test.
std::int32_t engineCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const automation::EngineError& error) {
        return error.number() - zelk::EngineErrorNumber(0);
    }
    return -1;
}

TEST_F(BlobStatements, FilesGoIntoColumnsAndBackByteForByte) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    for (const BlobServer& server : blobServers()) {
        SCOPED_TRACE(server.alias);
        // Made anew for each server, so the exact message lists below start from none.
        ShownMessages shown;
        const std::string table = createBlobTable(server, "tw_files");
        // FileToBlob runs an UPDATE, so the row has to exist first; its body starts as null.
        runStatements(*server.server, {"insert into " + table + " (id) values (1)"});
        std::string update = "UPDATE [" + server.alias + "]." + table + " SET body=? WHERE id = 1";
        std::string select = "SELECT body FROM [" + server.alias + "]." + table + " WHERE id = 1";
        // The sizes are 1 byte, 1048576 bytes and 20971520 bytes. Each pass overwrites the value
        // and both files of the one before.
        for (const std::size_t size : {std::size_t{1}, std::size_t{1} << 20, std::size_t{20} << 20}) {
            SCOPED_TRACE(size);
#if defined(__SANITIZE_ADDRESS__)
            // psqlODBC grows its buffer for data sent at execution by one realloc per piece, and
            // under AddressSanitizer each realloc copies the whole value: 20 MB take minutes there.
            if (server.alias == "pg" && size > (std::size_t{1} << 20)) {
                std::cout << "20 MB through psqlODBC are checked in builds without AddressSanitizer\n";
                continue;
            }
#endif
            const std::string bytes = randomBytes(size, static_cast<unsigned>(size));
            std::string in = files_ + "/in.bin", out = files_ + "/out.bin";
            writeFile(in, bytes);
            EXPECT_TRUE(engine_->FileToBlob(update, in));
            EXPECT_TRUE(engine_->BlobToFile(select, out));
            // Compared inside EXPECT_TRUE so that a failure does not print values of up to 20 MB.
            EXPECT_TRUE(wholeFile(out) == bytes) << "the value came back changed";
            // The length is also checked in the cell itself, not only in the file that came back.
            // A null counts as 0, which fails against every size used instead of being converted.
            const Variant stored = cell(server, table, 1, "body");
            EXPECT_EQ(stored.isNull() ? 0u : stored.toBytes().size(), size);
        }
        EXPECT_TRUE(shown.texts().empty());

        // An empty value gives an empty file; an empty file is refused and changes nothing.
        runStatements(*server.server, {"update " + table + " set body = " + server.emptyBinary + " where id = 1"});
        std::string out = files_ + "/empty.bin", in = files_ + "/zero.bin";
        // The older content shows that an empty value really empties the file: if BlobToFile left
        // the file alone, the text would still be there.
        writeFile(out, "older content");
        EXPECT_TRUE(engine_->BlobToFile(select, out));
        EXPECT_EQ(wholeFile(out), "");
        writeFile(in, "");
        // The cell is set to null first because it held an empty value. Had the refused file been
        // written after all, the cell would be empty but not null, and the check below would tell.
        runStatements(*server.server, {"update " + table + " set body = null where id = 1"});
        EXPECT_FALSE(engine_->FileToBlob(update, in));
        EXPECT_TRUE(cell(server, table, 1, "body").isNull());
        EXPECT_EQ(shown.texts(), std::vector<std::string>{"Nothing to load."});

        std::string missing = files_ + "/missing.bin";
        EXPECT_FALSE(engine_->FileToBlob(update, missing));
        EXPECT_EQ(shown.texts().back(), "Error: failed to open file " + missing + ".");
        // For a missing row only the number of messages is checked, not the wording: exactly one
        // more than before.
        const std::size_t shownBefore = shown.texts().size();
        runStatements(*server.server, {"delete from " + table});
        EXPECT_FALSE(engine_->BlobToFile(select, out)) << "no row to save";
        EXPECT_EQ(shown.texts().size(), shownBefore + 1);
    }
}

TEST_F(BlobStatements, OtherRoutesAreRefusedWithAMessage) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    ShownMessages shown;
    std::string file = files_ + "/value.bin";
    writeFile(file, "value");
    // A statement over two aliases returns false with a message, and the wording differs between
    // the two directions. An unknown alias, further down, raises error 44 instead.
    std::string twoAliases = "select body from [lite].a, [pg].b where a.id = b.id";
    EXPECT_FALSE(engine_->BlobToFile(twoAliases, file));
    std::string twoAliasUpdate = "update [lite].a x, [pg].b y set x.body = ? where x.id = y.id";
    EXPECT_FALSE(engine_->FileToBlob(twoAliasUpdate, file));
    EXPECT_EQ(shown.texts(), (std::vector<std::string>{"Blob Query from more than one source is not supported yet.",
                                                       "This query is not supported yet."}));

    // After the statement is classified, a failure of BlobToFile is a plain False.
    std::string noTable = "select body from [lite].no_such_table";
    EXPECT_FALSE(engine_->BlobToFile(noTable, file));
    std::string unknown = "select body from [nowhere].t";
    EXPECT_EQ(engineCode([&] { engine_->BlobToFile(unknown, file); }), 44);
    // The statement is a SELECT, which FileToBlob could not use anyway, yet the error is the one
    // for the unknown alias.
    EXPECT_EQ(engineCode([&] { engine_->FileToBlob(unknown, file); }), 44);

    // The target is in one alias and the source in another; for this form SQLWriteBlob raises an
    // error instead of showing a message.
    std::string selectInto = "select id into [lite].copied from [pg].b";
    EXPECT_EQ(engineCode([&] { engine_->SQLWriteBlob(selectInto); }), 57);
}

TEST_F(BlobStatements, AFileAliasIsReachedThroughTheApplicationDatabase) {
    std::string select = "select region from [txt].regions where code = 2";
    std::string out = files_ + "/region.txt";
    EXPECT_TRUE(engine_->BlobToFile(select, out));
    // The file holds the cell's characters alone, with no column heading and no line end.
    EXPECT_EQ(wholeFile(out), "South");
}

TEST_F(BlobStatements, AWriteOfOneAliasIsTheOrdinaryWrite) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    for (const BlobServer& server : blobServers()) {
        SCOPED_TRACE(server.alias);
        const std::string table = createBlobTable(server, "tw_one");
        insertBlobRow(server, table, 1, Variant("a"), Variant::null());
        insertBlobRow(server, table, 2, Variant("b"), Variant::null());
        std::string update = "update [" + server.alias + "]." + table + " set note = 'c' where id > 0";
        // The return value is the number of rows changed, here both inserted rows.
        EXPECT_EQ(engine_->SQLWriteBlob(update), 2);
        std::string remove = server.alias + ": delete from " + table + " where id = 2";
        const auto results = engine_->SQLExecuteBlob(remove);
        ASSERT_TRUE(results);
        // For a write, the first item of the collection is the row count, where a read puts a
        // recordset there.
        EXPECT_EQ(results->item(1).toInt32(), 1);
        // One row with the note 'c' is left, which confirms the update and the delete together.
        EXPECT_EQ(sourceRows(*server.server, "select id, note from " + table), (Rows{{"1", "c"}}));
    }
}

TEST_F(BlobStatements, RowByRowUpdatesRefuseTooManyColumnsBeforeWriting) {
    runStatements(*liteServer_, {"create table written (c1 integer)"});
    // The loop adds c2 to c202 to the first column, which makes 202. Without a FROM the select
    // yields exactly one row, and a row is needed: with none, no command is made and the column
    // count would not be refused.
    std::string wide = "select 1 as c1";
    for (int i = 2; i <= 202; ++i) wide += ", " + std::to_string(i) + " as c" + std::to_string(i);
    try {
        zelk::RunParameterisedUpdate(liteServer_, liteServer_, wide, "insert into written values (?)");
        ADD_FAILURE() << "202 columns taken";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), automation::vb_error::kSubscriptOutOfRange);
    }
    // Without rows no command is made: the write statement is never looked at.
    EXPECT_EQ(zelk::RunParameterisedUpdate(liteServer_, liteServer_, "select 1 where 1 = 2", "not a statement"), 0);
    // Neither call wrote anything: the first was refused before its insert ran, the second had no
    // rows to apply.
    EXPECT_EQ(sourceRows(*liteServer_, "select count(*) from written"), (Rows{{"0"}}));
}

}  // namespace
