// Long values written and read piece by piece, through a command's parameters and through a
// recordset's fields, with lengths around the 32 KB pieces that blob readers and writers use.
#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "connection_sources.h"

#include <gtest/gtest.h>

namespace {

using ado::testing::Source;
using automation::ByteArray;
using automation::Variant;

// Lengths are compared with this count in bytes, for text as well as for binary values.
constexpr std::size_t kPiece = 32768;
// A length's place in this list decides the row ids that carry it, so the lookup in the check loop
// depends on the order. The last entry makes 97 pieces: 96 full ones and one of 5 bytes.
const std::size_t kLengths[] = {0, 1, kPiece - 1, kPiece, kPiece + 1, 3 * 1024 * 1024 + 5};

// A text of the length in bytes, of one-, two- and three-byte characters ("a", "é", "€"),
// so that pieces of kPiece bytes split characters; ASCII letters fill up the end.
std::string textOf(std::size_t length) {
    // The pattern is 6 bytes long and 32768 % 6 is 2, so in the longest text the first cut falls
    // inside "é" and the second, at 65536 % 6 = 4, inside "€". The shorter texts end too soon
    // after a cut to have a character split there.
    static const std::string_view kPattern = "a\xc3\xa9\xe2\x82\xac";
    std::string text;
    text.reserve(length);
    while (text.size() + kPattern.size() <= length) text += kPattern;
    while (text.size() < length) text += static_cast<char>('b' + text.size() % 20);
    return text;
}

ByteArray bytesOf(std::size_t length) {
    ByteArray bytes(length);
    // Because 7 is odd, 256 bytes in a row run through every byte value, zero included, so a
    // binary value treated as zero-terminated text would come back short.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + length) % 256);
    return bytes;
}

// The value cut into pieces of kPiece bytes (one empty piece for an empty value).
template <typename Value>
std::vector<Variant> piecesOf(const Value& value) {
    std::vector<Variant> pieces;
    // The test for at == 0 gives an empty value its one piece. A value of exactly kPiece bytes
    // stops after one full piece, and one byte more makes a second piece of a single byte.
    for (std::size_t at = 0; at == 0 || at < value.size(); at += kPiece)
        pieces.emplace_back(Value(value.begin() + static_cast<std::ptrdiff_t>(at),
                                  value.begin() + static_cast<std::ptrdiff_t>(std::min(value.size(), at + kPiece))));
    return pieces;
}

// Calls getChunk until it returns Null, which marks the end of the value. Taking each piece as
// bytes lets the same helper serve text and binary fields, and joins characters that were cut
// between pieces.
std::string joinedPieces(ado::Field& field) {
    std::string joined;
    for (Variant piece = field.getChunk(kPiece); !piece.isNull(); piece = field.getChunk(kPiece)) {
        const ByteArray bytes = piece.toBytes();
        joined.append(bytes.begin(), bytes.end());
    }
    return joined;
}

class LongValueTest : public ::testing::TestWithParam<Source> {};

// Writes each length twice, once through an INSERT's parameters and once through a recordset's new
// row, then reads all rows with one query and compares them with freshly built values, whole and
// in pieces.
TEST_P(LongValueTest, ValuesAroundThePieceSizeMoveIntactBothWays) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    // The sources name their unbounded binary type differently; the two sources not named here
    // both take BLOB.
    const char* binaryType = GetParam() == Source::Postgres  ? "BYTEA"
                             : GetParam() == Source::MariaDb ? "LONGBLOB"
                                                             : "BLOB";
    const char* textType = GetParam() == Source::MariaDb ? "LONGTEXT" : "TEXT";
    connection->execute(std::string("CREATE TABLE longs (id INTEGER NOT NULL PRIMARY KEY, body ") + textType +
                        ", image " + binaryType + ")");

    // Rows 1.. through parameters, rows 101.. through a recordset's new rows, both in pieces.
    auto added = connection->execute("SELECT id, body, image FROM longs");
    for (std::size_t i = 0; i < std::size(kLengths); ++i) {
        const auto id = static_cast<std::int32_t>(i + 1);
        ado::Command insert;
        insert.setActiveConnection(connection);
        insert.setCommandText("INSERT INTO longs (id, body, image) VALUES (?, ?, ?)");
        // The long parameters start with size 0 and no value; their content comes only from the
        // pieces appended below.
        auto body = insert.createParameter("body", ado::adLongVarWChar, ado::adParamInput, 0);
        auto image = insert.createParameter("image", ado::adLongVarBinary, ado::adParamInput, 0);
        for (const Variant& piece : piecesOf(textOf(kLengths[i]))) body->appendChunk(piece);
        for (const Variant& piece : piecesOf(bytesOf(kLengths[i]))) image->appendChunk(piece);
        // The parameters are appended in the order of the question marks, id first, although body
        // and image were created earlier.
        insert.parameters().append(insert.createParameter("id", ado::adInteger, ado::adParamInput, 0, Variant(id)));
        insert.parameters().append(body);
        insert.parameters().append(image);
        insert.execute();

        added->addNew();
        // The offset of 100 keeps the two sets of ids apart and lets id % 100 lead back to the
        // same length.
        added->fields()["id"].setValue(Variant(id + 100));
        for (const Variant& piece : piecesOf(textOf(kLengths[i]))) added->fields()["body"].appendChunk(piece);
        for (const Variant& piece : piecesOf(bytesOf(kLengths[i]))) added->fields()["image"].appendChunk(piece);
        added->update();
    }
    // The new rows have to be written before the query below, which reads the table and not this
    // recordset.
    added->updateBatch();

    auto rows = connection->execute("SELECT id, body, image FROM longs ORDER BY id");
    ASSERT_EQ(rows->recordCount(), static_cast<std::int64_t>(2 * std::size(kLengths)));
    for (; !rows->eof(); rows->moveNext()) {
        const auto id = static_cast<std::size_t>(rows->fields()["id"].value().toInt32());
        // Rows 3 and 103 both give index 2, the length 32767. This holds as long as the list has
        // fewer than 100 lengths.
        const std::size_t length = kLengths[id % 100 - 1];
        SCOPED_TRACE("row " + std::to_string(id) + ", " + std::to_string(length) + " bytes");
        const std::string text = textOf(length);
        const ByteArray bytes = bytesOf(length);
        const Variant body = rows->fields()["body"].value();
        const Variant image = rows->fields()["image"].value();
        // The types are asserted first because the lines below dereference the string and byte
        // pointers. For length 0 this also demands an empty value and not a Null.
        ASSERT_EQ(body.type(), automation::VarType::String);
        ASSERT_EQ(image.type(), automation::VarType::ByteArray);
        EXPECT_EQ(body.stringValue()->size(), length);
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text.
        EXPECT_TRUE(*body.stringValue() == text);
        EXPECT_EQ(image.bytesValue()->size(), length);
        EXPECT_TRUE(*image.bytesValue() == bytes);
        // The size is in bytes for text too, although the text has characters of two and three
        // bytes.
        EXPECT_EQ(rows->fields()["body"].actualSize(), static_cast<std::int64_t>(length));
        // The value has already been read whole above; reading in pieces must still begin at its
        // first byte.
        EXPECT_TRUE(joinedPieces(rows->fields()["body"]) == text);
        EXPECT_TRUE(joinedPieces(rows->fields()["image"]) == std::string(bytes.begin(), bytes.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, LongValueTest,
                         ::testing::Values(Source::Desktop, Source::OdbcSqlite, Source::Postgres, Source::MariaDb),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

}  // namespace

// The SQLite driver describes BLOB and CLOB columns as 255 bytes or characters long; they take
// longer values all the same, also into a table that holds none yet. A declared length stays
// a bound.
TEST(SqliteDriverColumns, BlobAndClobTakeValuesOfAnyLength) {
    ADO_REQUIRE_DATABASE(db, Source::OdbcSqlite);
    auto connection = db.connect();
    connection->execute("CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, b BLOB, c CLOB, v VARCHAR(3))");
    auto rows = connection->execute("SELECT id, b, c, v FROM t");
    EXPECT_EQ(rows->fields()["b"].type(), ado::adLongVarBinary);
    EXPECT_TRUE(rows->fields()["c"].info().isLong());
    rows->addNew();
    rows->fields()["id"].setValue(Variant(std::int32_t{1}));
    rows->fields()["b"].setValue(Variant(bytesOf(1000)));
    // 1000 bytes of this text are 502 characters, so it exceeds 255 counted either way.
    rows->fields()["c"].setValue(Variant(textOf(1000)));
    // Four characters are refused as soon as they are set, before update(). The column then stays
    // without a value and the row can still be saved.
    EXPECT_THROW(rows->fields()["v"].setValue(Variant("abcd")), automation::EngineError);
    rows->update();
    rows->updateBatch();
    auto back = connection->execute("SELECT b, c FROM t");
    EXPECT_TRUE(back->fields()["b"].value().toBytes() == bytesOf(1000));
    EXPECT_EQ(back->fields()["c"].value().toString(), textOf(1000));
}
