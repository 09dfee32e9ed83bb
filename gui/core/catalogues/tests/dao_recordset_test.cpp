/*
 * Checks how rows read from a desktop database become ADO recordsets: which ADO type a column
 * gets, how Nulls and long texts come through, and what a refused statement leaves behind. The
 * fixture's tests build a SQLite file from kSamples, open it through JetDB and read it with
 * SQLRead. The remaining tests need no file: they call CopyDaoRecordset, the type functions and
 * JetTextRecordset directly.
 */
#include "core/catalogues/dao_recordset.h"
#include "core/catalogues/jet_db.h"
#include "core/catalogues/jet_text_recordset.h"

#include "jet_fixture.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_date.h"

namespace tarnwick {
namespace {

using automation::Variant;

// Longer than 65,535 characters, so a copy that kept its length in 16 bits would cut the text and
// fail the comparison with note.
const std::string kLongText(70000, 'w');

// SQLite does not enforce the range of a declared type, so wide can hold 300 in a TINYINT column.
// The column mixed has no declared type and holds an integer in one row and a text in the other.
const std::vector<std::string> kSamples{
    "CREATE TABLE samples (id INTEGER PRIMARY KEY, b TINYINT NOT NULL, at DATETIME, memo MEMO, note TEXT, "
    "mixed, price MONEY)",
    "INSERT INTO samples VALUES (1, 200, '2024-03-05 13:45:10', 'a memo', '" + kLongText + "', 5, 12.5)",
    "INSERT INTO samples VALUES (2, 7, NULL, NULL, 'short', 'text', NULL)",
    "CREATE TABLE wide (b TINYINT)",
    "INSERT INTO wide VALUES (300)",
};

class DaoCopyTest : public testing::JetFileFixture {
protected:
    void SetUp() override {
        JetFileFixture::SetUp();
        path = makeFile("samples.db", kSamples);
        std::string message;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may take jdb
        // as open.
        ASSERT_TRUE(jdb.DbOpen(path, message)) << message;
    }

    // The empty message is checked without ending the test, so callers still have to assert that
    // the rows are not null before they use them.
    std::shared_ptr<ado::Recordset> read(const std::string& statement) {
        auto rows = jdb.SQLRead(statement, msg);
        EXPECT_EQ(msg, "");
        return rows;
    }

    std::string path;
    JetDB jdb;
    std::string msg;
};

TEST_F(DaoCopyTest, ValuesKeepTheirTypesAndWholeTexts) {
    auto rows = read("SELECT * FROM samples ORDER BY id");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->absolutePosition(), 1);  // on its first row
    struct Expected {
        const char* field;
        ado::DataType type;
    };
    // The untyped column mixed is expected as long text, the same as the columns declared TEXT and
    // MEMO.
    for (const Expected& e :
         {Expected{"id", ado::adInteger}, Expected{"b", ado::adUnsignedTinyInt}, Expected{"at", ado::adDate},
          Expected{"memo", ado::adLongVarChar}, Expected{"note", ado::adLongVarChar},
          Expected{"mixed", ado::adLongVarChar}, Expected{"price", ado::adCurrency}})
        EXPECT_EQ(rows->fields()[e.field].type(), e.type) << e.field;
    // 200 lies above 127, so a signed byte would give -56 here.
    EXPECT_EQ(rows->fields()["b"].value().toInt32(), 200);
    EXPECT_EQ(rows->fields()["b"].attributes() & ado::adFldIsNullable, 0);  // Required
    EXPECT_NE(rows->fields()["at"].attributes() & ado::adFldIsNullable, 0);
    // Skips the ten characters of the date and the separator after it, which leaves the time of
    // day.
    EXPECT_EQ(automation::isoDateTimeText(rows->fields()["at"].value().toDate()).substr(11), "13:45:10");
    EXPECT_EQ(rows->fields()["memo"].value().toString(), "a memo");
    EXPECT_EQ(rows->fields()["note"].value().toString(), kLongText);
    // The stored value is the integer 5; it takes the text type of its column.
    EXPECT_EQ(rows->fields()["mixed"].value().toString(), "5");
    EXPECT_EQ(rows->fields()["price"].value().toDouble(), 12.5);
    rows->moveNext();
    EXPECT_TRUE(rows->fields()["at"].value().isNull());
    EXPECT_EQ(rows->fields()["mixed"].value().toString(), "text");
}

// Both tables declare b as TINYINT. With 200 and 7 the column stays an unsigned byte, while 300 is
// above 255 and has to make it adInteger rather than be cut to 44.
TEST_F(DaoCopyTest, ATinyIntOutsideAByteIsALong) {
    auto rows = read("SELECT b FROM wide");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->fields()[0].type(), ado::adInteger);
    EXPECT_EQ(rows->fields()[0].value().toInt32(), 300);
}

TEST_F(DaoCopyTest, NoRowsGiveTheColumnsAtBofAndEof) {
    auto rows = read("SELECT * FROM samples WHERE id < 0");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->fields().count(), 7u);
    // Both flags set together are ADO's sign of a recordset without rows; the seven columns are
    // still there.
    EXPECT_TRUE(rows->bof() && rows->eof());
    auto table = read("samples");  // a table's name alone reads its rows
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->recordCount(), 2);
}

TEST_F(DaoCopyTest, ReadingNeverWritesToTheFile) {
    // Taken after DbOpen and compared after DbClose, so a change made by the reads or by closing
    // would show.
    const std::string before = testing::fileContents(path);
    struct Refused {
        const char* statement;
        const char* message;
    };
    for (const Refused& refused :
         {Refused{"UPDATE samples SET b = 1", "readonly database"},
          Refused{"SELECT * INTO copied FROM samples", "readonly database"}, Refused{"nonsense", "syntax error"}}) {
        EXPECT_EQ(jdb.SQLRead(refused.statement, msg), nullptr) << refused.statement;
        EXPECT_NE(msg.find(refused.message), std::string::npos) << refused.statement << ": " << msg;
    }
    // The samples hold 200 and 7 in b, so a count of 0 also shows that the refused UPDATE, which
    // sets b to 1, changed no row.
    auto rows = jdb.SQLRead("SELECT count(*) AS n FROM samples WHERE b = 1", msg);  // usable again
    ASSERT_NE(rows, nullptr) << msg;
    EXPECT_EQ(rows->fields()["n"].value().toInt32(), 0);
    // The results are ignored: these calls count just for what they might do to the file.
    for (const char* table : {"samples", "wide"}) {
        jdb.GetColumns(table, msg);
        jdb.GetIndex(table, msg);
        jdb.GetFieldNullability(table, msg);
    }
    jdb.GetRelationList(msg);
    std::string closing;
    ASSERT_TRUE(jdb.DbClose(closing));
    EXPECT_EQ(testing::fileContents(path), before);
}

TEST(DaoRecordsetCopy, TypesWithoutAnAdoTypeFailBeforeAnyRow) {
    auto rows = ado::Recordset::create();
    rows->fields().append("x", ado::adVarWChar, 10);
    rows->open();
    rows->loadRow({Variant("a")});
    DaoRecordset source{{DaoField{"x", 13, 0, false}}, rows};
    try {
        CopyDaoRecordset(source);
        // Reached when no error was thrown; FAIL records the failure and returns from the test.
        FAIL() << "copied";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), 32764);
        EXPECT_EQ(error.description(), "Unknown data type.");
    }
    // The rows are those of the refused copy and just the field is new, so reading "a" below also
    // shows that the failure left the source readable.
    source.fields.front() = DaoField{"x", dbText, 0, true};  // an expression's text: 255 wide
    auto copy = CopyDaoRecordset(source);
    EXPECT_EQ(copy->fields()[0].definedSize(), 255);
    EXPECT_EQ(copy->fields()[0].type(), ado::adVarChar);
    EXPECT_EQ(copy->fields()[0].value().toString(), "a");
}

TEST(DaoTypes, WordsAndAdoTypes) {
    EXPECT_EQ(DaoTypeName(0), "Unknown Type");
    EXPECT_EQ(DaoTypeName(dbByte), "Byte");
    EXPECT_EQ(DaoTypeName(dbTimeStamp), "TimeStamp");
    // For an unknown number the name is an empty text, while the conversion to an ADO type throws;
    // 0 differs in having a name of its own.
    for (int unknown : {13, 14, 24, -1}) {
        EXPECT_EQ(DaoTypeName(unknown), "") << unknown;
        EXPECT_THROW(DaoTypeToAdoType(unknown), automation::EngineError) << unknown;
    }
    EXPECT_EQ(DaoTypeToAdoType(dbInteger), ado::adInteger);  // not adSmallInt
    EXPECT_EQ(DaoTypeToAdoType(dbFloat), ado::adDouble);
    EXPECT_EQ(DirectionName(3), "InputOutput");
    EXPECT_EQ(DirectionName(0), "");
}

TEST(JetTextRecordsetRows, SeparatorsEmptyValuesAndWholeValues) {
    JetTextRecordset text("A|B|C");
    text.addLine("x||z");          // an empty middle value is ""
    text.addLine("x|y|");          // a final separator leaves the last cell Null
    text.addRow({"a|b", "", ""});  // values taken whole; an empty last one is Null too
    text.addRow({std::string(300, 'v'), "b", "c"});
    // Four values do not fit three columns. The record count of 4 below matches the four accepted
    // rows, so the refused line left nothing behind.
    EXPECT_THROW(text.addLine("1|2|3|4"), automation::EngineError);
    auto rows = text.take();
    EXPECT_TRUE(rows->eof());
    EXPECT_FALSE(rows->bof());
    EXPECT_EQ(rows->recordCount(), 4);
    EXPECT_EQ(rows->fields()[0].definedSize(), 300);  // wider for a longer value
    EXPECT_EQ(rows->fields()[1].definedSize(), 255);
    // valueAt counts rows from 1 and columns from 0: this is the middle cell of "x||z", and (2, 2)
    // is the last cell of "x|y|".
    EXPECT_EQ(rows->valueAt(1, 1).toString(), "");
    EXPECT_TRUE(rows->valueAt(2, 2).isNull());
    EXPECT_EQ(rows->valueAt(3, 0).toString(), "a|b");
    EXPECT_EQ(rows->valueAt(3, 1).toString(), "");
    EXPECT_TRUE(rows->valueAt(3, 2).isNull());

    auto empty = JetTextRecordset("Name|Type").take();
    EXPECT_TRUE(empty->bof() && empty->eof());
    EXPECT_EQ(empty->fields().count(), 2u);
}

}  // namespace
}  // namespace tarnwick
