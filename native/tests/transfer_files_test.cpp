// The transfer log, the ok and bad record files and the values they show, written from
// hand-made row batches and compared with the whole expected file.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "bound_value_text.h"
#include "field_list.h"
#include "record_files.h"
#include "test_services.h"
#include "transfer_log.h"
#include "vumo/vumo.h"

namespace vumo {
namespace {

// Feeds hand-filled column buffers to the log and record writers and checks the text that comes
// out, with no database involved. A test opens its files, passes a Batch view to logFailedRows or
// recordBatch, closes the files and reads them back with fileText, in binary so that every \r\n
// counts. The open files, the log head and the field list outlive a test object, so the fixture
// closes them after each test. Record files are written in a fixed order: headers, rows, footers.
// The last two tests check the attribute and value texts directly, without files.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Three columns Id (integer), Name (varchar 10) and Price (double), three rows.
struct Batch {
    std::vector<ColumnDescription> columns{{"Id", 4, 10, 0, 1}, {"Name", 12, 10, 0, 1}, {"Price", 8, 15, 0, 1}};
    std::vector<ColumnBuffer> buffers{ColumnBuffer(3, 0, 4), ColumnBuffer(3, 11, 12), ColumnBuffer(3, 0, 8)};
    std::vector<SQLUSMALLINT> statuses{0, 5, 6};

    Batch() {
        const char* names[] = {"it's", "5 < 6 & \"x\"", "plain"};
        for (int32_t row = 0; row < 3; ++row) {
            const int32_t id = row + 1;
            std::memcpy(buffers[0].element(row), &id, sizeof id);
            // The second name has 11 characters and fills its 11-byte element, so strncpy adds no
            // terminator there. Its indicator still says SQL_NTS, so the expected texts hold only
            // if reading ends at the element's edge.
            std::strncpy(static_cast<char*>(buffers[1].element(row)), names[row], 11);
            buffers[1].indicator(row) = SQL_NTS;
            // Prices are 1.5, 3 and 4.5, which a double holds exactly.
            const double price = 1.5 * id;
            std::memcpy(buffers[2].element(row), &price, sizeof price);
        }
    }
    // The pointers in the view lead to this Batch's own buffers, so the Batch must outlive the
    // view. Changes a test makes to buffers or statuses belong before this call.
    RowBatch view() {
        views = {&buffers[0], &buffers[1], &buffers[2]};
        return RowBatch{statuses, views, columns};
    }
    std::vector<const ColumnBuffer*> views;
};

class TransferFilesTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = tarnwick::testing::makeTempFolder("vumo-files-") + "/"; }
    // Runs even when an ASSERT leaves a test early, so no open file or log setting reaches the
    // next test.
    void TearDown() override {
        CloseLogFile();
        CloseOkRecordFile();
        CloseBadRecordFile();
    }
    std::string path(const std::string& name) const { return folder_ + name; }
    std::string folder_;
};

TEST_F(TransferFilesTest, FailedRowsAreLoggedWithHeadAndChosenFields) {
    ASSERT_EQ(OpenLogFile(path("t.log").c_str()), 0);
    EXPECT_EQ(LogFileReady(), 1);
    ASSERT_EQ(SetLogHead("job 7: "), 0);
    // Names match whatever their case and surrounding blanks, the listed order is kept and an
    // unknown name is passed over: row 2 is logged as Name, then Id.
    ASSERT_EQ(SetLogFields(" NAME , id,missing"), 0);
    // The second argument decides whether the head comes first: 0 gives "started" alone, 1 gives
    // "job 7: done".
    EXPECT_EQ(WriteLogFile("started", 0), 0);
    Batch batch;
    EXPECT_EQ(transferLog().logFailedRows(batch.view()), 2) << "statuses 0 and 6 count as written";
    EXPECT_EQ(WriteLogFile("done", 1), 0);
    EXPECT_EQ(CloseLogFile(), 0);
    EXPECT_EQ(LogFileReady(), 0);
    EXPECT_EQ(fileText(path("t.log")), "started\r\njob 7: 5 < 6 & \"x\", 2\r\njob 7: done\r\n");
}

TEST_F(TransferFilesTest, LogStatesAndFieldLists) {
    EXPECT_EQ(WriteLogFile("x", 0), -1);
    EXPECT_EQ(SetLogHead("early"), -1);
    EXPECT_EQ(SetLogFields(",,"), -1);
    EXPECT_EQ(OpenLogFile((folder_ + "no/such/folder/x.log").c_str()), -1);
    ASSERT_EQ(OpenLogFile(path("a.log").c_str()), 0);
    ASSERT_EQ(SetLogHead("H "), 0);
    // Reopening closes the old log: head and fields are gone.
    ASSERT_EQ(OpenLogFile(path("a.log").c_str()), 0);
    Batch batch;
    // Status 7 is neither 0 nor 6, so row 1 is logged as failed. With no field list all three
    // columns are shown, and the NULL name leaves an empty place between its commas.
    batch.statuses = {7, 0, 0};
    batch.buffers[1].indicator(0) = SQL_NULL_DATA;
    transferLog().logFailedRows(batch.view());
    CloseLogFile();
    EXPECT_EQ(fileText(path("a.log")), "1, , 1.500000\r\n");
    EXPECT_EQ(splitFieldList(" a , ,b "), (std::vector<std::string>{"a", "b"}));
}

// Everything before the first column description. The columns stand between this and
// kRecordSchemaEnd, the rows after it.
const char* const kRecordHead =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
    "    xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
    "    xmlns:rs='urn:schemas-microsoft-com:rowset'\r\n"
    "    xmlns:z='#RowsetSchema'>\r\n"
    "<s:Schema id='RowsetSchema'>\r\n"
    "  <s:ElementType name='row' content='eltOnly'>\r\n";
const char* const kRecordSchemaEnd =
    "       <s:extends type='rs:rowbase' />\r\n"
    "  </s:ElementType>\r\n"
    "</s:Schema>\r\n"
    "<rs:data>\r\n";

TEST_F(TransferFilesTest, RecordFilesListWrittenAndFailedRows) {
    // The unknown name writes nothing but keeps its place, so the second Id has number 4. An XML
    // element cannot carry the same attribute twice, so that repeat is written as c2, with rs:name
    // pointing back to Id.
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "name,ID,nothing,Id"), 0);
    // This -1 does not mean that no file is open: the bad file is written and checked below.
    ASSERT_EQ(OpenBadRecordFile(path("bad.xml").c_str(), ""), -1) << "no names: all columns";
    Batch batch;
    writeRecordHeaders(batch.columns);
    // Returns the rows written, not the rows handled: rows 1 and 3 go to the ok file, row 2 to the
    // bad one.
    EXPECT_EQ(recordBatch(batch.view()), 2);
    writeRecordFooters();
    CloseOkRecordFile();
    CloseBadRecordFile();

    const std::string ok =
        std::string(kRecordHead) +
        "  <s:AttributeType name='Name' rs:number='1' rs:nullable='true' rs:write='true'>\r\n"
        "     <s:datatype dt:type='string' dt:maxLength='10' />\r\n"
        "  </s:AttributeType>\r\n"
        "  <s:AttributeType name='Id' rs:number='2' rs:nullable='true' rs:write='true'>\r\n"
        "     <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' />\r\n"
        "  </s:AttributeType>\r\n"
        "  <s:AttributeType name='c2' rs:number='4' rs:name='Id' rs:nullable='true' rs:write='true'>\r\n"
        "     <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' />\r\n"
        "  </s:AttributeType>\r\n" +
        kRecordSchemaEnd +
        "\t<z:row Name=\"it's\" Id='1' c2='1'/>\r\n"
        "\t<z:row Name='plain' Id='3' c2='3'/>\r\n"
        "</rs:data>\r\n</xml>\r\n";
    EXPECT_EQ(fileText(path("ok.xml")), ok);
    const std::string bad = fileText(path("bad.xml"));
    EXPECT_NE(bad.find("name='Price' rs:number='3'"), std::string::npos);
    EXPECT_NE(bad.find("\t<z:row Id='2' Name='5 &lt; 6 &amp; \"x\"' Price='3.000000'/>\r\n</rs:data>\r\n</xml>\r\n"),
              std::string::npos)
        << bad;
}

// A NULL has no attribute, an empty text an empty one; the log line of a refused row ends
// with the destination's reason, on one line.
TEST_F(TransferFilesTest, NullsAreLeftOutAndRefusedRowsSayWhy) {
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "Id, Name"), 0);
    ASSERT_EQ(OpenLogFile(path("why.log").c_str()), 0);
    Batch batch;
    batch.buffers[1].indicator(0) = SQL_NULL_DATA;
    // A length of 0 wins over the "plain" still lying in the element.
    batch.buffers[1].indicator(2) = 0;
    // One reason per row, in row order; only row 2 was refused and has one.
    const std::vector<std::string> reasons{"", "ERROR: duplicate key value\nDETAIL: Key (id)=(2) already exists.", ""};
    RowBatch view = batch.view();
    view.reasons = reasons;
    writeRecordHeaders(batch.columns);
    // Besides filling the record files, this call writes the refused row's log line; logFailedRows
    // is not called here.
    recordBatch(view);
    CloseOkRecordFile();  // before the transfer wrote the document's end
    CloseLogFile();
    const std::string ok = fileText(path("ok.xml"));
    EXPECT_NE(ok.find("\t<z:row Id='1'/>\r\n\t<z:row Id='3' Name=''/>\r\n</rs:data>\r\n</xml>\r\n"), std::string::npos)
        << ok;
    EXPECT_EQ(fileText(path("why.log")),
              "2, 5 < 6 & \"x\", 3.000000 -- ERROR: duplicate key value DETAIL: Key (id)=(2) already exists.\r\n");
}

// Apostrophes enclose a value unless it contains one; then double quotes do, and only then must
// inner double quotes be escaped. Line ends become character references, because an XML parser
// would turn raw ones in an attribute into blanks.
TEST(RecordAttribute, QuotesAndEscapes) {
    struct Case {
        const char* value;
        const char* attribute;
    } cases[] = {
        {"it's", " n=\"it's\""},
        {"a'b\"c", " n=\"a'b&quot;c\""},
        {"5 < 6", " n='5 &lt; 6'"},
        {"", " n=''"},
        {"line\r\nnext", " n='line&#13;&#10;next'"},
    };
    for (const Case& c : cases) EXPECT_EQ(recordAttribute("n", c.value), c.attribute) << c.value;
}

TEST(BoundValueText, TextsOfEachTag) {
    ColumnBuffer binary(1, 4, -3);
    const unsigned char bytes[] = {0x00, 0xAB, 0x10, 0xFF};
    std::memcpy(binary.element(0), bytes, 4);
    // Three of the four bytes count, so 0xFF must not appear in the text.
    binary.indicator(0) = 3;
    std::string text;
    EXPECT_EQ(boundValueText(binary, 0, text), 1);
    EXPECT_EQ(text, "00AB10");

    ColumnBuffer stamp(1, 0, 11);
    // A time of midnight is left out, so the date stands alone.
    const SQL_TIMESTAMP_STRUCT value{1999, 12, 31, 0, 0, 0, 0};
    std::memcpy(stamp.element(0), &value, sizeof value);
    EXPECT_EQ(boundValueText(stamp, 0, text), 1);
    EXPECT_EQ(text, "1999-12-31");
    // The fraction is in nanoseconds: 123000000 is shown as .123.
    const SQL_TIMESTAMP_STRUCT withMilliseconds{2024, 2, 29, 13, 45, 10, 123000000};
    std::memcpy(stamp.element(0), &withMilliseconds, sizeof withMilliseconds);
    EXPECT_EQ(boundValueText(stamp, 0, text), 1);
    EXPECT_EQ(text, "2024-02-29 13:45:10.123");

    // Six decimals where they keep the value, else the shortest text that does.
    ColumnBuffer real(1, 0, 8);
    // Six decimals would turn 1e-7 into 0.000000, so it takes the shortest form, while 2.5 loses
    // nothing and stays 2.500000.
    for (const auto& [number, expected] :
         std::vector<std::pair<double, const char*>>{{2.5, "2.500000"},
                                                     {1e-7, "1e-07"},
                                                     {3.141592653589793, "3.141592653589793"},
                                                     {123456.789012345, "123456.789012345"},
                                                     {-2.5e-10, "-2.5e-10"}}) {
        std::memcpy(real.element(0), &number, sizeof number);
        EXPECT_EQ(boundValueText(real, 0, text), 1);
        EXPECT_EQ(text, expected);
    }

    ColumnBuffer big(1, 0, -5);
    // This is -2^40, which would be lost if the value passed through 32 bits.
    const int64_t number = -1099511627776;
    std::memcpy(big.element(0), &number, sizeof number);
    EXPECT_EQ(boundValueText(big, 0, text), 1);
    EXPECT_EQ(text, "-1099511627776");
    // The number is still in the element, but the NULL mark wins: the result is 0 and the previous
    // text is cleared.
    big.indicator(0) = SQL_NULL_DATA;
    EXPECT_EQ(boundValueText(big, 0, text), 0);
    EXPECT_EQ(text, "");

    ColumnBuffer cut(1, 4, 12);
    std::memcpy(cut.element(0), "abcd", 4);
    // The indicator claims 9 bytes where the element holds 4, as ODBC reports a value's full
    // length when it had to cut it.
    cut.indicator(0) = 9;
    EXPECT_EQ(boundValueText(cut, 0, text), 1);
    EXPECT_EQ(text, "abcd") << "never beyond the element";

    // A tag with no text form gives -19 and leaves the caller's string untouched, unlike NULL,
    // which empties it.
    ColumnBuffer odd(1, 0, -7);
    text = "kept";
    EXPECT_EQ(boundValueText(odd, 0, text), -19);
    EXPECT_EQ(text, "kept");
}

}  // namespace
}  // namespace vumo
