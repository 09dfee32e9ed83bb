/*
 * Checks how ResultCells makes long cells of a result fit for a grid. PrepareLongFields cuts long
 * texts in the recordset itself and replaces blob bytes by the path of a file in the program's
 * temporary folder, while two groups keep the full texts and the file paths. Group keys join the
 * record number and the field number, both counted from one. The temporary folder has to be set
 * before the call, and a later result reuses the same keys and file names.
 */
#include "common/results/result_cells.h"

#include "common/helpers/file_helpers.h"
#include "common/testing/program_fixture.h"

#include "ado/recordset.h"
#include "zelk/tarnwick.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarnwick;
using namespace tarnwick::testing;
namespace fs = std::filesystem;

namespace {

using automation::Variant;

std::string repeat(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads byte by byte in binary mode, so zero bytes and line ends come through unchanged.
    return {std::istreambuf_iterator<char>(in), {}};
}

automation::ByteArray bytesOf(const std::string& text) { return automation::ByteArray(text.begin(), text.end()); }

class ResultCellsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        temp = home + "/temp";
        fs::create_directories(temp);
        context->setProgramTempDir(temp);
    }

    // id, memo (201), text (200), picture (205)
    std::shared_ptr<ado::Recordset> shapes(const std::vector<std::vector<Variant>>& rows) {
        auto recordset = ado::Recordset::create();
        // The order of the fields decides the keys: memo is field 2, text 3 and picture 4, so the
        // picture of record 1 has the key 1_4.
        recordset->fields().append("id", ado::adInteger);
        recordset->fields().append("memo", ado::adLongVarChar, 1 << 30);
        recordset->fields().append("text", ado::adVarChar, 8000);
        recordset->fields().append("picture", ado::adLongVarBinary, 1 << 30);
        recordset->open();
        for (const auto& row : rows) recordset->loadRow(row);
        return recordset;
    }

    Variant cell(ado::Recordset& recordset, std::int64_t record, std::size_t field) {
        // The record counts from one but the field from zero: cell(recordset, 3, 1) is the memo
        // whose key is 3_2.
        return recordset.valueAt(record, field);
    }

    std::string temp;
    // The name becomes the front of each file name, as in MainWinBLOB1_4, ahead of the cell's key.
    ResultCells cells{"MainWin"};
};

TEST_F(ResultCellsTest, PreparesBlobAndLongTextCellsInPlace) {
    const std::string memo1200 = repeat("m", 1200);
    const std::string memo400 = repeat("s", 400);
    const std::string varchar6000 = repeat("v", 6000);
    const std::string tenBytes = "0123456789";
    auto recordset = shapes({{1, memo400, "short", bytesOf(tenBytes)},
                             {2, Variant::null(), varchar6000, automation::ByteArray{}},
                             {3, memo1200, Variant::null(), Variant::null()}});
    cells.PrepareLongFields(*context, *recordset);

    // The preparation puts the cursor back on the first row, and the replaced cells must not count
    // as edits waiting to be saved.
    EXPECT_EQ(recordset->absolutePosition(), 1);
    EXPECT_TRUE(recordset->pendingChanges().empty());
    const std::string marker = cell(*recordset, 3, 1).toString();
    // The first 500 characters are kept, then the notice, then the cell's key, by which the full
    // text can be found in the group.
    EXPECT_EQ(marker, repeat("m", 500) + "...... (data is truncated)3_2");
    EXPECT_EQ(cell(*recordset, 1, 1).toString(), memo400);
    EXPECT_EQ(cell(*recordset, 2, 2).toString(), repeat("v", 500) + "...... (data is truncated)2_3");
    EXPECT_EQ(cell(*recordset, 1, 2).toString(), "short");

    const automation::Collection& texts = *cells.LongTextGroup();
    // A memo enters the group whatever its length, so the uncut one of 400 characters is there; a
    // varchar enters only when it is long, so "short" is not. That makes 1_2, 2_3 and 3_2.
    EXPECT_EQ(texts.count(), 3u);
    EXPECT_EQ(texts.item("3_2").toString(), memo1200);
    EXPECT_EQ(texts.item("1_2").toString(), memo400);
    EXPECT_EQ(texts.item("2_3").toString(), varchar6000);

    const std::string path = temp + "/MainWinBLOB1_4";
    // The empty picture of record 2 and the null one of record 3 get neither an entry nor a file.
    ASSERT_EQ(cells.BlobGroup()->count(), 1u);
    EXPECT_EQ(cells.BlobGroup()->item("1_4").toString(), path);
    EXPECT_EQ(fileBytes(path), tenBytes);
    // The cell keeps its binary type: the path is stored in it as bytes.
    EXPECT_EQ(ByteArrayToText(cell(*recordset, 1, 3).toBytes()), path);
    EXPECT_TRUE(cell(*recordset, 2, 3).toBytes().empty());
    EXPECT_FALSE(fs::exists(temp + "/MainWinBLOB2_4"));
}

TEST_F(ResultCellsTest, VarcharIsLeftAloneWithoutALongColumnAndCutsKeepUtf8Whole) {
    auto plain = ado::Recordset::create();
    plain->fields().append("text", ado::adVarWChar, 8000);
    plain->open();
    plain->loadRow({Variant(repeat("v", 6000))});
    // The result has no long column, so even 6000 characters of varchar do not make this one.
    EXPECT_TRUE(LongColumnNames(*plain).empty());

    // Each letter takes two bytes, so the text has 600 characters in 1200 bytes. The cut counts
    // characters and keeps 500 of them, which is 1000 bytes.
    const std::string accents = repeat("\xC3\xA9", 600);
    auto recordset = shapes({{1, accents, Variant::null(), Variant::null()}});
    cells.PrepareLongFields(*context, *recordset);
    const std::string marker = cell(*recordset, 1, 1).toString();
    EXPECT_EQ(marker, repeat("\xC3\xA9", 500) + "...... (data is truncated)1_2");
    // A letter cut in half would come back from QString as a replacement character and differ.
    EXPECT_TRUE(QString::fromStdString(marker).toStdString() == marker);  // valid UTF-8
}

TEST_F(ResultCellsTest, EngineBlobFilesAreRenamedNotWritten) {
    std::ofstream(temp + "/BLOB1_4", std::ios::binary) << "engine's own bytes";
    // The cell holds the name of a file already in the temporary folder, so that file is moved to
    // its new name; writing the cell's bytes would store the name instead of the picture.
    auto recordset = shapes({{1, Variant::null(), Variant::null(), bytesOf(std::string("BLOB1_4"))}});
    cells.PrepareLongFields(*context, *recordset);
    EXPECT_FALSE(fs::exists(temp + "/BLOB1_4"));
    EXPECT_EQ(fileBytes(temp + "/MainWinBLOB1_4"), "engine's own bytes");
    EXPECT_EQ(cells.BlobGroup()->item("1_4").toString(), temp + "/MainWinBLOB1_4");
}

TEST_F(ResultCellsTest, EachResultLeavesOnlyItsOwnCellsInTheGroups) {
    auto first = shapes({{1, repeat("a", 700), Variant::null(), bytesOf(std::string("abc"))}});
    cells.PrepareLongFields(*context, *first);
    auto second =
        shapes({{1, "b", Variant::null(), Variant::null()}, {2, Variant::null(), Variant::null(), Variant::null()}});
    cells.PrepareLongFields(*context, *second);
    // The text group is rebuilt for each result that has text cells, so the 700 characters of the
    // first are gone although the key 1_2 is the same.
    EXPECT_EQ(cells.LongTextGroup()->count(), 1u);
    EXPECT_EQ(cells.LongTextGroup()->item("1_2").toString(), "b");
    // no blob cell in the second result: the group still describes the first
    EXPECT_EQ(cells.BlobGroup()->count(), 1u);

    auto third = shapes({{1, Variant::null(), Variant::null(), bytesOf(std::string("xyz"))}});
    std::ofstream(temp + "/stale", std::ios::binary) << "";
    cells.PrepareLongFields(*context, *third);
    // The new bytes replace those the first result left under the same file name.
    EXPECT_EQ(fileBytes(temp + "/MainWinBLOB1_4"), "xyz");
    cells.ClearBlobGroup();
    // Clearing the group deletes the files it lists as well as the entries.
    EXPECT_FALSE(fs::exists(temp + "/MainWinBLOB1_4"));
    EXPECT_EQ(cells.BlobGroup()->count(), 0u);
    cells.Drop();
    // After Drop there is no group object at all, so a caller has to test the pointer before using
    // it.
    EXPECT_FALSE(cells.LongTextGroup());
}

TEST_F(ResultCellsTest, AFileThatCannotBeWrittenIsReportedAndThePreparationGoesOn) {
    context->setProgramTempDir(home + "/no/such/folder");
    auto recordset = shapes({{1, repeat("a", 600), Variant::null(), bytesOf(std::string("abc"))}});
    ui->expectMessageContaining("");
    cells.PrepareLongFields(*context, *recordset);
    // The file that failed is left out of the group, yet the text cell is still prepared and the
    // picture cell still names the path it would have had.
    EXPECT_EQ(cells.BlobGroup()->count(), 0u);
    EXPECT_EQ(cells.LongTextGroup()->count(), 1u);
    EXPECT_EQ(ByteArrayToText(cell(*recordset, 1, 3).toBytes()), home + "/no/such/folder/MainWinBLOB1_4");
}

// The files are written in batches beside the preparation: each holds its cell's bytes, and the
// group lists them in the order of the cells.
TEST_F(ResultCellsTest, ManyBlobCellsAreAllWrittenAndListedInOrder) {
    constexpr int kRows = 5000;
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= kRows; ++i)
        rows.push_back({i, Variant::null(), Variant::null(), bytesOf("blob " + std::to_string(i))});
    auto recordset = shapes(rows);
    cells.PrepareLongFields(*context, *recordset);
    const automation::Collection& blobs = *cells.BlobGroup();
    ASSERT_EQ(blobs.count(), static_cast<std::size_t>(kRows));
    // Steps of 499 sample eleven files, from record 1 to record 4991, spread over the whole range.
    for (int i = 1; i <= kRows; i += 499) {
        const std::string path = temp + "/MainWinBLOB" + std::to_string(i) + "_4";
        // A number asks for the entry by its position, counted from one, so this checks the order
        // and not merely that the key exists.
        EXPECT_EQ(blobs.item(static_cast<std::size_t>(i)).toString(), path);
        EXPECT_EQ(fileBytes(path), "blob " + std::to_string(i));
    }
}

// The SQLite driver reports TEXT and VARCHAR as 202: a text there is long above 5000 characters,
// and only beside the blob column.
TEST_F(ResultCellsTest, CellsOfARealSqliteResult) {
    // In record 3 the memo of 6000 characters passes the limit and is cut, while the name of 1200
    // stays whole. The one-letter texts of record 1 do not enter the group, unlike a short memo of
    // a real long column.
    const std::string file = makeSqliteFile(
        "shapes.db", {"CREATE TABLE shapes (id INTEGER, memo TEXT, name VARCHAR(6000), pic BLOB)",
                      "INSERT INTO shapes VALUES (1, 'x', 'y', x'00010203040506070809')",
                      "INSERT INTO shapes VALUES (2, NULL, NULL, NULL)",
                      "INSERT INTO shapes VALUES (3, printf('%.6000c', 'm'), printf('%.1200c', 'z'), NULL)"});
    engine->AddDbAlias("shapes", file);
    // Ordering by id makes each record number equal to its id, which the keys below rely on.
    std::string query = "shapes: select * from shapes order by id";
    std::shared_ptr<ado::Recordset> recordset = engine->SQLRead(query);
    cells.PrepareLongFields(*context, *recordset);
    ASSERT_TRUE(cells.LongTextGroup());
    EXPECT_EQ(cells.LongTextGroup()->count(), 1u);
    EXPECT_EQ(cells.LongTextGroup()->item("3_2").toString(), repeat("m", 6000));
    EXPECT_EQ(cell(*recordset, 3, 2).toString(), repeat("z", 1200));
    EXPECT_EQ(cell(*recordset, 3, 1).toString(), repeat("m", 500) + "...... (data is truncated)3_2");
    ASSERT_TRUE(cells.BlobGroup());
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once; \10 and \11 are octal for 8 and 9.
    EXPECT_EQ(fileBytes(temp + "/MainWinBLOB1_4"), std::string("\0\1\2\3\4\5\6\7\10\11", 10));
}

}  // namespace
