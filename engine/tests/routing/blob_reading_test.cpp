// Reads of results with long columns through the engine's blob read: each long binary value
// arrives in a file of the engine's temporary folder, byte for byte, and long texts whole, on
// SQLite, PostgreSQL and MariaDB.

#include "blob_test_support.h"

#include "ado/recordset.h"
#include "automation/collection.h"
#include "facade/engine_shared.h"
#include "routing/blob_result_reader.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace zelk::test_support;
using automation::Variant;

class BlobReading : public BlobFixture {
protected:
    std::string folder() const { return engine_->Shared().TempFolder(); }
    // The name is appended as it stands, so the folder text has to end with a separator.
    bool blobFileExists(const std::string& name) const { return std::filesystem::exists(folder() + name); }
};

// 78 bytes of the OLE object that wraps a Paintbrush picture.
std::string oleBitmapHeader() {
    // Lengths are passed explicitly because the literals contain zero bytes, at which a plain C
    // string would end. The pieces add up to 18 + 26 + 14 + 6 = 64 bytes, and the resize pads with
    // 14 zeros to 78.
    std::string header("\x15\x1c\x2f\x00\x02\x00\x00\x00\x07\x00\x14\x00\x32\x00\xff\xff\xff\xff", 18);
    header += std::string("Bitmap Image\0Paint\0Picture", 26);
    header += std::string("\0\x01\x05\x00\x00\x00\x02\x00\x00\x00\x07\x00\x00\x00", 14);
    header += "PBrush";
    header.resize(78, '\0');
    return header;
}

// Reads the field in the current row, so callers move the recordset first. A null cell gives
// "<null>", which keeps it apart from an empty value. For a blob column the bytes returned are the
// name of the file, not its content.
std::string cellBytes(ado::Recordset& result, const char* field) {
    const Variant value = result.fields().item(std::string_view(field)).value();
    if (value.isNull()) return "<null>";
    const automation::ByteArray bytes = value.toBytes();
    return {bytes.begin(), bytes.end()};
}

std::string cellText(ado::Recordset& result, const char* field) {
    const Variant value = result.fields().item(std::string_view(field)).value();
    return value.isNull() ? "<null>" : value.toString();
}

TEST_F(BlobReading, BlobsGoToFilesAndLongTextsComeWhole) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    EXPECT_EQ(zelk::BlobFolder(), folder());
    // The header replaces 78 bytes by 78, so the value stays 100000 bytes long. It sits at offset
    // 100 and not at the start, where it must not be taken for a wrapper and removed.
    const std::string large = randomBytes(100000, 7).replace(100, 78, oleBitmapHeader());
    const std::string text = longUtf8Text(70000);
    for (const BlobServer& server : blobServers()) {
        SCOPED_TRACE(server.alias);
        const std::string table = createBlobTable(server, "tw_blobs", ", day timestamp");
        insertBlobRow(server, table, 1, Variant("a\nb"), bytesValue(std::string("\0\x01\xff", 3)));
        insertBlobRow(server, table, 2, Variant(text), bytesValue(large));
        insertBlobRow(server, table, 3, Variant::null(), Variant::null());
        insertBlobRow(server, table, 5, Variant("x"), bytesValue(oleBitmapHeader() + "BM picture"));
        // Row 4 gets an empty text and an empty binary value, to be told apart from the nulls of
        // row 3. Row 3 is also left out of the update, so its day stays null.
        runStatements(*server.server,
                      {"insert into " + table + " (id, note, body) values (4, '', " + server.emptyBinary + ")",
                       "update " + table + " set day = '2024-02-29 10:11:12' where id <> 3"});

        // Files are named by the row's position in the result and the column's position, not by
        // the id: id 2 is the only row here and body the third column, hence BLOB1_3. In the full
        // read below the same value arrives in BLOB2_3.
        std::string one = "select id, note, body from [" + server.alias + "]." + table + " where id = 2";
        const auto first = engine_->SQLReadBlob(one);
        ASSERT_TRUE(first);
        EXPECT_EQ(cellBytes(*first, "body"), "BLOB1_3");
        EXPECT_TRUE(wholeFile(folder() + "BLOB1_3") == large) << "the header further in must stay";
        EXPECT_TRUE(cellText(*first, "note") == text);

        // A file already there under this name would spoil the later check that the null in row 3
        // makes none. Removing a file that does not exist is no error.
        std::filesystem::remove(folder() + "BLOB3_3");
        // Here the alias stands before a colon instead of in brackets. The ordering makes each
        // row's position equal its id, on which the file names checked below depend.
        std::string all = server.alias + ": select id, note, body, day from " + table + " order by id";
        const auto results = engine_->SQLExecuteBlob(all);
        ASSERT_TRUE(results);
        ASSERT_EQ(results->count(), 1u);
        const auto result = results->item(1).object<ado::Recordset>();
        ASSERT_TRUE(result);
        ASSERT_EQ(result->recordCount(), 5);
        // The body field keeps a binary type although its cells hold file names, while the
        // timestamp comes back as text of up to 30 characters.
        EXPECT_EQ(result->fields().item(std::string_view("body")).type(), ado::adVarBinary);
        EXPECT_EQ(result->fields().item(std::string_view("day")).type(), ado::adVarChar);
        EXPECT_EQ(result->fields().item(std::string_view("day")).definedSize(), 30);

        // Row 1 takes the place of the larger value read before: its file holds exactly the new one.
        EXPECT_EQ(cellText(*result, "note"), "a\r\nb");
        EXPECT_EQ(cellBytes(*result, "body"), "BLOB1_3");
        // The earlier read left 100000 bytes in this file, so a write that did not cut off the old
        // content would fail here.
        EXPECT_EQ(wholeFile(folder() + "BLOB1_3"), std::string("\0\x01\xff", 3));
        EXPECT_EQ(cellText(*result, "day"), "2024-02-29 10:11:12");
        result->moveNext();
        EXPECT_TRUE(cellText(*result, "note") == text) << "a text with CR LF keeps its line breaks";
        EXPECT_TRUE(wholeFile(folder() + "BLOB2_3") == large);
        result->moveNext();
        EXPECT_EQ(cellText(*result, "note"), "<null>");
        EXPECT_EQ(cellBytes(*result, "body"), "<null>");
        // A null value leaves a null cell and no file, unlike the empty value of row 4, which gets
        // a file of zero bytes.
        EXPECT_FALSE(blobFileExists("BLOB3_3"));
        EXPECT_EQ(cellText(*result, "day"), "<null>");
        result->moveNext();
        EXPECT_EQ(cellText(*result, "note"), "<null>") << "an empty long text leaves its cell empty";
        EXPECT_EQ(cellBytes(*result, "body"), "BLOB4_3");
        EXPECT_EQ(wholeFile(folder() + "BLOB4_3"), "");
        result->moveNext();
        // The stored value is the 78 header bytes followed by "BM picture"; only those last 10
        // bytes reach the file.
        EXPECT_EQ(wholeFile(folder() + "BLOB5_3"), "BM picture") << "a wrapped bitmap loses its header";
    }
}

TEST_F(BlobReading, AnEmptyResultKeepsItsFieldsAndOtherRoutesAreRefused) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    // Declared before the reads, so that the check for no messages further down covers all of them
    // up to the refusals.
    ShownMessages shown;
    for (const BlobServer& server : blobServers()) {
        SCOPED_TRACE(server.alias);
        const std::string table = createBlobTable(server, "tw_empty");
        std::string query = "select id, note, body from [" + server.alias + "]." + table + " where id < 0";
        const auto result = engine_->SQLReadBlob(query);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->state(), ado::adStateOpen);
        EXPECT_TRUE(result->bof() && result->eof());
        EXPECT_EQ(result->fields().count(), 3u);
    }
    createTable(*liteServer_, "lite", "times", "id integer, at varchar(10)", {"1, '10:00'"});
    // The colon inside the literal must not be read as the end of an alias prefix such as "lite:".
    std::string withColon = "select id from [lite].times where at = '10:00'";
    const auto found = engine_->SQLExecuteBlob(withColon);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item(1).object<ado::Recordset>()->recordCount(), 1);

    // A read across two aliases raises error 57 and shows no message, whereas the texts refused
    // below show a message and raise nothing.
    std::string twoAliases = "select t.id from [lite].times t, [pg].other o where o.id = t.id";
    try {
        engine_->SQLReadBlob(twoAliases);
        ADD_FAILURE() << "read across two aliases";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), zelk::EngineErrorNumber(57));
    }
    EXPECT_TRUE(shown.texts().empty());
    // The three cover a bare keyword, a statement of another kind behind leading blanks, and a
    // bare keyword after an alias prefix. Each returns null and adds one message.
    for (std::string refused : {"select", "  drop table [lite].times", "lite: select"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(engine_->SQLExecuteBlob(refused), nullptr);
    }
    EXPECT_EQ(shown.texts(), std::vector<std::string>(3, "Invalid blob query"));
    // The table still holds its single row, so the refused drop never ran.
    EXPECT_EQ(sourceRows(*liteServer_, "select count(*) from times"), (Rows{{"1"}}));
}

TEST_F(BlobReading, AScriptOfTheApplicationDatabaseComesWhole) {
    std::string script;
    // Lines are added until the script has at least 100000 characters. They end in a bare line
    // feed, so the read has breaks to convert, and contain no quote that would end the SQL
    // literal.
    for (int line = 1; script.size() < 100000; ++line) script += "run job " + std::to_string(line) + "\n";
    std::string insert =
        "insert into [zelk_default_dbalias].BATCH_JOB (USER_ID, JOB_NAME, JOB_DEF) values (7, 'nightly', '" + script +
        "')";
    ASSERT_EQ(engine_->SQLWrite(insert), 1);
    std::string read =
        "select JOB_DEF from [zelk_default_dbalias].BATCH_JOB where USER_ID = 7 and JOB_NAME = 'nightly'";
    const auto result = engine_->SQLReadBlob(read);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->recordCount(), 1);
    std::string expected = script;
    zelk::NormaliseLineBreaks(expected);
    EXPECT_TRUE(cellText(*result, "JOB_DEF") == expected);
    // The expected text was made with the engine's own function, so this checks by literal values
    // that it really turned the breaks into CR LF.
    EXPECT_TRUE(expected.starts_with("run job 1\r\nrun job 2\r\n"));
}

}  // namespace
