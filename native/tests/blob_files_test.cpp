// Long values between files and columns, byte for byte, on the real drivers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "blob_files.h"
#include "file_test_support.h"
#include "sqltext/identifiers.h"
#include "vumo/vumo.h"
#include "vumo_test_support.h"

namespace {

using namespace vumo::testing;

// The sizing query selects the written column from the updated table under a condition no row
// meets, so it describes the column without reading data. The character before SET stays with the
// table name and the condition brings its own blank: "update Docs set" ends in "Docs  WHERE" with
// two blanks, and "sales.docs\nset" keeps its line break.
TEST(BlobSizingStatement, DescribesTheColumnAnUpdateWrites) {
    struct Case {
        const char* update;
        const char* sizing;  // null: none
    };
    const Case cases[] = {
        {"update Docs set Body = ? where Id = 7", "SELECT Body FROM Docs  WHERE 1=2"},
        {"UPDATE T SET Body=? WHERE Id=1", "SELECT Body FROM T  WHERE 1=2"},
        {"update \"Mixed\" set \"Body\" = ?", "SELECT \"Body\" FROM \"Mixed\"  WHERE 1=2"},
        {"UPDATE RESET_LOG SET X = ?", "SELECT X FROM RESET_LOG  WHERE 1=2"},
        {"UPDATE ASSET SET X = ?", "SELECT X FROM ASSET  WHERE 1=2"},
        {" \r\n\tupdate\tsales.docs\nset\tbody\t= ?", "SELECT body FROM sales.docs\n WHERE 1=2"},
        {"UPDATE Docs SET \"the body\" = ? WHERE Id = 1", "SELECT \"the body\" FROM Docs  WHERE 1=2"},
        {"UPDATE Docs SET [the body]=?", "SELECT [the body] FROM Docs  WHERE 1=2"},
        {"UPDATE Docs SET `the = body`\t= ?", "SELECT `the = body` FROM Docs  WHERE 1=2"},
        // " set " inside a quoted or bracketed name is part of the name
        {"UPDATE \"price set 2\" SET Body = ?", "SELECT Body FROM \"price set 2\"  WHERE 1=2"},
        {"update [Old Set Of Docs] set [Set Body]=? where Id = 1",
         "SELECT [Set Body] FROM [Old Set Of Docs]  WHERE 1=2"},
        {"UPDATE `a set b` SET `c set d` = ?", "SELECT `c set d` FROM `a set b`  WHERE 1=2"},
        {"UPDATE s.\"x SET y\" SET Body = ?", "SELECT Body FROM s.\"x SET y\"  WHERE 1=2"},
        {"DELETE FROM T", nullptr},
        {"UPDATE T SET Body", nullptr},
        {"UPDATE T", nullptr},
        {"", nullptr},
        {"UPDATE SET X = ?", nullptr},
    };
    for (const Case& c : cases) {
        const auto sizing = vumo::blobSizingStatement(c.update);
        // An update that gives no sizing query must yield an empty optional. The dereference in
        // the message runs only when the expectation fails, which is when there is a value to
        // show.
        if (c.sizing == nullptr) {
            EXPECT_FALSE(sizing) << c.update << " -> " << *sizing;
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the optional.
            ASSERT_TRUE(sizing) << c.update;
            EXPECT_EQ(*sizing, c.sizing) << c.update;
        }
    }
}

// The column types each server stores blobs and long texts in.
struct BlobColumns {
    const char* binary;
    const char* text;
};

BlobColumns blobColumnsOf(Server server) {
    if (server == Server::Postgres) return {"bytea", "text"};
    return {"BLOB", "TEXT"};
}

// Four bytes of each draw: the values reach 50 MB.
std::string randomBytes(size_t size, unsigned seed) {
    // The seed alone decides the bytes, so a failing size can be repeated with the same content.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i += 4) {
        const std::uint32_t draw = generator();
        // The last copy is cut to what is left: for a size of 6 the second draw, at i = 4, gives
        // min(4, 2) = 2 bytes and stays inside the string.
        std::memcpy(bytes.data() + i, &draw, std::min<size_t>(4, size - i));
    }
    return bytes;
}

// A UTF-8 text of about size bytes whose multi-byte characters straddle every chunk border.
std::string utf8Text(size_t size) {
    // The literal is split after \x9f because a hex escape takes every hex digit that follows, and
    // the "e" would become part of it. One pattern is 29 bytes long, so fixed chunk borders fall
    // on a different byte of it each time.
    const std::string pattern =
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe2\x82\xac \xf0\x9f\x98\x80 \xe6\x97\xa5\xe6\x9c\xac abc\r\n";
    // Only whole patterns are appended, so the text never ends inside a character; a size of 10
    // gives 29 bytes and 32767 gives 1130 patterns, 32770 bytes.
    std::string text;
    while (text.size() < size) text += pattern;
    return text;
}

// Each test works on the single row with id 1 of a table of its own: load() fills one of its
// columns from a file and save() writes that column to another file.
class BlobFiles : public ::testing::TestWithParam<DriverCase> {
protected:
    void open(const tarnwick::testing::DataSource& source) {
        channel_ = std::make_unique<OpenChannel>(connectionStringFor(source));
        ASSERT_GE(conn(), 0);
        table_ = uniqueTableName("blobs");
        const BlobColumns columns = blobColumnsOf(GetParam().server);
        // The result is ignored, since there is normally no such table to drop; only the CREATE
        // below has to succeed.
        executeSql(conn(), "DROP TABLE " + table_);
        ASSERT_TRUE(executeSql(conn(), "CREATE TABLE " + table_ + " (id INTEGER, body " + columns.binary + ", note " +
                                           columns.text + ")"));
        // Only the id is given, so body and note start as NULL, which the test of a null value
        // relies on.
        ASSERT_TRUE(executeSql(conn(), "INSERT INTO " + table_ + " (id) VALUES (1)"));
    }
    void TearDown() override {
        // The channel is null when a test was skipped before open() ran, and the handle is
        // negative when connecting failed; there is nothing to drop then.
        if (channel_ && conn() >= 0) executeSql(conn(), "DROP TABLE " + table_);
    }
    int32_t conn() const { return channel_->handle(); }

    int32_t load(const std::string& column, const std::string& path, std::string& message) {
        char text[kBlobMessage + 16];
        // The 16 bytes behind the promised message size act as a guard: they must still hold '#'
        // after the call, whatever message it wrote.
        std::fill(std::begin(text), std::end(text), '#');
        const std::string update = "UPDATE " + table_ + " SET " + column + " = ? WHERE id = 1";
        const int32_t result = LoadBlobFromFile(update.c_str(), path.c_str(), conn(), text);
        for (size_t i = kBlobMessage; i < sizeof text; ++i) EXPECT_EQ(text[i], '#') << "message overran";
        message = text;
        return result;
    }
    int32_t save(const std::string& column, const std::string& path, std::string& message) {
        // The old text shows whether a save without a fault clears the message, as roundTrip()
        // expects.
        char text[kBlobMessage] = "old";
        const std::string select = "SELECT " + column + " FROM " + table_ + " WHERE id = 1";
        const int32_t result = SaveBlobToFile(select.c_str(), path.c_str(), conn(), text);
        message = text;
        return result;
    }
    // Uploads the bytes from a file and downloads them into another; the downloaded bytes.
    std::string roundTrip(const std::string& column, const std::string& bytes) {
        const std::string in = folder_ + "/in.bin", out = folder_ + "/out.bin";
        writeWholeFile(in, bytes);
        std::string message;
        // EXPECT is used because a fatal assertion needs a function returning void. After a failed
        // load the save still runs, and the caller's comparison then adds its own failure.
        EXPECT_EQ(load(column, in, message), 1) << message;
        EXPECT_EQ(message, "");
        EXPECT_EQ(save(column, out, message), 1) << message;
        EXPECT_EQ(message, "");
        return readWholeFile(out);
    }

    static constexpr size_t kBlobMessage = vumo::kBlobMessageSize;
    std::unique_ptr<OpenChannel> channel_;
    std::string table_;
    std::string folder_ = freshFolder();
};

// This has to be a macro: a fatal assertion inside open() leaves only open(), so the test body
// must check for it and return by itself.
#define OPEN_DRIVER()                                   \
    TARNWICK_REQUIRE_SOURCE(source, GetParam().server); \
    open(source);                                       \
    if (HasFatalFailure()) return

TEST_P(BlobFiles, BinaryValuesGoBothWaysByteForByte) {
    OPEN_DRIVER();
    // Each pass overwrites the value of the pass before in the same row, from one byte up to 6
    // MiB. The size is also the seed, so the contents differ between passes.
    for (const size_t size : {size_t{1}, size_t{100}, size_t{32768}, size_t{70000}, size_t{1} << 20, size_t{6} << 20}) {
        const std::string bytes = randomBytes(size, static_cast<unsigned>(size));
        const std::string back = roundTrip("body", bytes);
        EXPECT_EQ(back.size(), size);
        // Comparing inside EXPECT_TRUE keeps megabytes of binary data out of the failure message,
        // which EXPECT_EQ would print.
        EXPECT_TRUE(back == bytes) << size << " bytes came back changed";
    }
}

TEST_P(BlobFiles, FiftyMegabytesGoBothWays) {
#if defined(__SANITIZE_ADDRESS__)
    // psqlODBC grows its buffer for data sent at execution by one realloc per piece; under
    // AddressSanitizer every realloc copies the whole buffer, so 50 MB take some ten minutes
    // there (about 20 seconds in an ordinary build).
    if (GetParam().server == Server::Postgres)
        GTEST_SKIP() << "50 MB through psqlODBC run in builds without AddressSanitizer only";
#endif
    OPEN_DRIVER();
    const std::string bytes = randomBytes(50u << 20, 50);
    const std::string back = roundTrip("body", bytes);
    EXPECT_EQ(back.size(), bytes.size());
    EXPECT_TRUE(back == bytes) << "50 MB came back changed";
}

TEST_P(BlobFiles, LongTextsKeepTheirUtf8) {
    OPEN_DRIVER();
    for (const size_t size : {size_t{10}, size_t{32767}, size_t{70000}}) {
        const std::string text = utf8Text(size);
        EXPECT_TRUE(roundTrip("note", text) == text) << size << " bytes of text came back changed";
    }
}

TEST_P(BlobFiles, AnEmptyValueGivesAnEmptyFileAndAnEmptyFileLoadsNothing) {
    OPEN_DRIVER();
    // The empty value is set by SQL because the upload cannot produce it: an empty file is
    // answered with "Nothing to load." below.
    const std::string empty = GetParam().server == Server::Postgres ? "'\\x'::bytea" : "X''";
    ASSERT_TRUE(executeSql(conn(), "UPDATE " + table_ + " SET body = " + empty + " WHERE id = 1"));
    const std::string out = folder_ + "/empty.bin";
    // Older content in the file proves that saving an empty value truncates it instead of leaving
    // it alone.
    writeWholeFile(out, "older content");
    std::string message;
    EXPECT_EQ(save("body", out, message), 1) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(readWholeFile(out), "");

    ASSERT_TRUE(executeSql(conn(), "UPDATE " + table_ + " SET body = NULL WHERE id = 1"));
    const std::string in = folder_ + "/zero.bin";
    writeWholeFile(in, "");
    EXPECT_EQ(load("body", in, message), 0);
    EXPECT_EQ(message, "Nothing to load.");
}

TEST_P(BlobFiles, ANullValueIsNothingToSave) {
    OPEN_DRIVER();
    const std::string out = folder_ + "/null.bin";
    // The body is still NULL from open(). The save returns 0, yet the file has been emptied, so a
    // caller cannot count on its earlier content after a 0.
    writeWholeFile(out, "older content");
    std::string message;
    EXPECT_EQ(save("body", out, message), 0);
    EXPECT_EQ(message, "Nothing to save");
    EXPECT_EQ(readWholeFile(out), "");
}

TEST_P(BlobFiles, FailuresGiveTheirMessages) {
    OPEN_DRIVER();
    std::string message;
    const std::string missing = folder_ + "/missing.bin";
    EXPECT_EQ(load("body", missing, message), 0);
    EXPECT_EQ(message, "Error: failed to open file " + missing + ".");
    // On Linux a folder can be opened for reading and fails only when read, so it is checked apart
    // from the missing file; both must give the same message.
    EXPECT_EQ(load("body", folder_, message), 0) << "a folder";
    EXPECT_EQ(message, "Error: failed to open file " + folder_ + ".");

    const std::string in = folder_ + "/in.bin";
    writeWholeFile(in, "abc");
    char text[kBlobMessage];
    // The input file exists and is readable, so the refusal can come only from the statement,
    // which is no update of a column.
    EXPECT_EQ(LoadBlobFromFile(("DELETE FROM " + table_).c_str(), in.c_str(), conn(), text), 0);
    EXPECT_STREQ(text, "Bad command to update Blob/Clob field.");
    EXPECT_EQ(LoadBlobFromFile("UPDATE no_such_table SET body = ?", in.c_str(), conn(), text), 0);
    EXPECT_STRNE(text, "") << "the driver's message";

    const std::string unwritable = folder_ + "/no/such/folder/out.bin";
    EXPECT_EQ(save("body", unwritable, message), 0);
    EXPECT_EQ(message, "Error: cannot open file " + unwritable + ".");
    EXPECT_EQ(SaveBlobToFile("SELECT nothing FROM no_such_table", (folder_ + "/x").c_str(), conn(), text), 0);
    EXPECT_STRNE(text, "");

    // A message with a long path is cut to the caller's 256 bytes.
    const std::string deep = folder_ + "/" + std::string(300, 'd') + ".bin";
    EXPECT_EQ(load("body", deep, message), 0);
    // The expected text is cut to 255 characters, leaving the last byte for the terminator, so the
    // closing full stop is lost. load() checks at the same time that nothing was written behind
    // the buffer.
    EXPECT_EQ(message, ("Error: failed to open file " + deep).substr(0, kBlobMessage - 1));
}

TEST_P(BlobFiles, AWriteFaultIsReportedThoughTheValueWasRead) {
    OPEN_DRIVER();
    const std::string in = folder_ + "/in.bin";
    writeWholeFile(in, randomBytes(1000, 3));
    std::string message;
    ASSERT_EQ(load("body", in, message), 1) << message;
    // /dev/full opens normally but refuses every write for lack of space. The result is still 1
    // because the value was read, so a caller has to look at the message as well to learn that the
    // file is incomplete.
    EXPECT_EQ(save("body", "/dev/full", message), 1);
    EXPECT_EQ(message, "Error: failed to write file /dev/full");
}

INSTANTIATE_TEST_SUITE_P(Drivers, BlobFiles, ::testing::Values(allDrivers()[0], allDrivers()[1]), driverCaseName);

// The names of blob columns, on every driver.
using BlobColumnNames = BlobFiles;

TEST_P(BlobColumnNames, AColumnNameWithABlankTakesTheUpload) {
    OPEN_DRIVER();
    const bool maria = GetParam().server == Server::MariaDb;
    const std::string column = sqltext::quoteName("the body", maria ? "`" : "\"");
    // A plain BLOB of MariaDB holds at most 65,535 bytes, too few for the 70,000 sent here.
    const std::string type = maria ? "LONGBLOB" : blobColumnsOf(GetParam().server).binary;
    ASSERT_TRUE(executeSql(conn(), "ALTER TABLE " + table_ + " ADD " + column + " " + type));
    const std::string bytes = randomBytes(70000, 7);
    EXPECT_TRUE(roundTrip(column, bytes) == bytes) << "the bytes came back changed";
}

// The alias gives these tests a suite name of their own, so they run on every driver while the
// larger BlobFiles suite stays on the first two.
INSTANTIATE_TEST_SUITE_P(Drivers, BlobColumnNames, ::testing::ValuesIn(allDrivers()), driverCaseName);

// No channel is opened here, so none of the three numbers refers to one. Unlike the catalogue
// exports, these calls report a bad channel by -1 alone and leave the caller's buffer as it was.
TEST(BlobFileExports, ABadChannelGivesMinusOneAndLeavesTheMessage) {
    char text[vumo::kBlobMessageSize] = "kept";
    EXPECT_EQ(LoadBlobFromFile("UPDATE t SET b = ?", "/tmp/x", 49, text), -1);
    EXPECT_EQ(SaveBlobToFile("SELECT b FROM t", "/tmp/x", -1, text), -1);
    EXPECT_EQ(SaveBlobToFile("SELECT b FROM t", "/tmp/x", 50, text), -1);
    EXPECT_STREQ(text, "kept");
}

}  // namespace
