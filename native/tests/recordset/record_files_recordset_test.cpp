// The ok and bad record files read back by the recordset of the ADO layer, as the engine
// reads them: every row, every chosen field, values as they were written.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ado/recordset.h"
#include "automation/vb_date.h"
#include "record_files.h"
#include "test_services.h"
#include "vumo/vumo.h"

namespace vumo {
namespace {

// Writes record files from hand-filled column buffers, with no database involved, and reads them
// back through the recordset. Each test describes its columns, fills one buffer per column, opens
// the files with a field list, then writes the headers and one batch. The files are closed before
// a recordset opens them. The status array decides where a row goes: in the first test status 5
// sends row 2 to the bad file, while statuses 0 and 6 both land in the ok file.
TEST(RecordFilesRecordset, WrittenAndRefusedRowsReadBack) {
    const std::string folder = tarnwick::testing::makeTempFolder("vumo-ado-") + "/";
    std::vector<ColumnDescription> columns{{"Id", 4, 10, 0, 1}, {"Name", 12, 30, 0, 1}, {"Price", 2, 12, 2, 1}};
    // The text buffer holds 31 bytes per row for a column of size 30, which leaves room for the
    // terminating null that strcpy writes.
    std::vector<ColumnBuffer> buffers{ColumnBuffer(4, 0, 4), ColumnBuffer(4, 31, 12), ColumnBuffer(4, 17, 1)};
    const char* names[] = {"it's \"quoted\"", "5 < 6 & 7 > 2", "two\r\nlines", "Grüße"};
    const char* prices[] = {"12.50", "-0.01", "0.00", "99999.99"};
    for (int32_t row = 0; row < 4; ++row) {
        const int32_t id = row + 1;
        // The id gets no indicator, yet it must read back as a value, so a fresh buffer's
        // indicators must not mean NULL.
        std::memcpy(buffers[0].element(row), &id, sizeof id);
        std::strcpy(static_cast<char*>(buffers[1].element(row)), names[row]);
        buffers[1].indicator(row) = SQL_NTS;
        std::strcpy(static_cast<char*>(buffers[2].element(row)), prices[row]);
        buffers[2].indicator(row) = SQL_NTS;
    }
    // Replaces the SQL_NTS set in the loop. The text "99999.99" stays in the buffer, so the writer
    // has to go by the indicator and not by the bytes.
    buffers[2].indicator(3) = SQL_NULL_DATA;
    const std::vector<SQLUSMALLINT> statuses{0, 5, 6, 0};
    const std::vector<const ColumnBuffer*> views{&buffers[0], &buffers[1], &buffers[2]};

    ASSERT_EQ(OpenOkRecordFile((folder + "ok.xml").c_str(), "Id,Name,Price"), 0);
    // The list says "name" while the column is "Name": fields are matched without regard to case,
    // and the file keeps the column's spelling.
    ASSERT_EQ(OpenBadRecordFile((folder + "bad.xml").c_str(), "name"), 0);
    writeRecordHeaders(columns);
    recordBatch(RowBatch{statuses, views, columns});
    writeRecordFooters();
    CloseOkRecordFile();
    CloseBadRecordFile();

    auto ok = ado::Recordset::create();
    ok->openFile(folder + "ok.xml");
    ASSERT_EQ(ok->recordCount(), 3);
    ASSERT_EQ(ok->fields().count(), 3u);
    std::vector<std::string> read;
    for (; !ok->eof(); ok->moveNext()) {
        // Price is read with textOrEmpty because it is NULL in the last row; that entry then ends
        // in a bare bar.
        read.push_back(ok->fields()["Id"].value().toString() + "|" + ok->fields()["Name"].value().toString() + "|" +
                       ok->fields()["Price"].value().textOrEmpty());
    }
    // Prices come back as numbers, not as the text put in: "12.50" reads as 12.5 and "0.00" as 0.
    EXPECT_EQ(read[0], "1|it's \"quoted\"|12.5");
    EXPECT_EQ(read[1], "3|two\r\nlines|0");
    EXPECT_EQ(read[2], "4|Grüße|");
    // The loop left the recordset past its end, so it must return to a row before a field is read.
    ok->moveLast();
    EXPECT_TRUE(ok->fields()["Price"].value().isNull()) << "a NULL stays NULL";

    auto bad = ado::Recordset::create();
    bad->openFile(folder + "bad.xml");
    ASSERT_EQ(bad->recordCount(), 1);
    ASSERT_EQ(bad->fields().count(), 1u);
    EXPECT_EQ(bad->fields()["Name"].value().toString(), "5 < 6 & 7 > 2");
}

// Both writers escape alike: control characters, quotes and markup in values and names read
// back as they were from a record file, and again after the recordset saved what it read.
TEST(RecordFilesRecordset, ControlCharactersAndQuotesReadBackThroughBothWriters) {
    const std::string folder = tarnwick::testing::makeTempFolder("vumo-ado-") + "/";
    const std::string name = "tab\tname";
    std::vector<ColumnDescription> columns{{name, 12, 30, 0, 1}};
    // XML 1.0 has no place for \a or \x01, even as character references, and a parser turns a raw
    // tab or line break in an attribute into a space, so both writers need their own escapes for
    // these.
    const char* values[] = {"bell\a and \x01", "it's \"both\"", "<&>\r\n\t"};
    ColumnBuffer buffer(3, 31, 12);
    for (int32_t row = 0; row < 3; ++row) {
        std::strcpy(static_cast<char*>(buffer.element(row)), values[row]);
        buffer.indicator(row) = SQL_NTS;
    }
    const std::vector<SQLUSMALLINT> statuses{0, 0, 0};
    const std::vector<const ColumnBuffer*> views{&buffer};
    ASSERT_EQ(OpenOkRecordFile((folder + "ok.xml").c_str(), name.c_str()), 0);
    writeRecordHeaders(columns);
    recordBatch(RowBatch{statuses, views, columns});
    writeRecordFooters();
    CloseOkRecordFile();

    auto read = ado::Recordset::create();
    read->openFile(folder + "ok.xml");
    read->save(folder + "saved.xml");
    auto saved = ado::Recordset::create();
    saved->openFile(folder + "saved.xml");
    // Nothing moves back to the first row here, so the checks rely on openFile and save leaving
    // the recordset there.
    for (auto* rows : {read.get(), saved.get()}) {
        ASSERT_EQ(rows->recordCount(), 3);
        EXPECT_EQ(rows->fields()[0].name(), name);
        for (int row = 0; row < 3; ++row, rows->moveNext())
            EXPECT_EQ(rows->fields()[0].value().toString(), values[row]);
    }
}

// Names that are no XML names, NULL beside empty texts, every digit of a double and the
// milliseconds of a timestamp survive, also in a file whose transfer never wrote the end.
TEST(RecordFilesRecordset, EveryValueAndNameReadsBackAsItWas) {
    const std::string folder = tarnwick::testing::makeTempFolder("vumo-ado-") + "/";
    std::vector<ColumnDescription> columns{
        {"first name", 12, 20, 0, 1}, {"it's", 12, 20, 0, 1}, {"ratio", 8, 15, 0, 1}, {"stamp", 11, 23, 3, 1}};
    std::vector<ColumnBuffer> buffers{ColumnBuffer(3, 21, 12), ColumnBuffer(3, 21, 12), ColumnBuffer(3, 0, 8),
                                      ColumnBuffer(3, 0, 11)};
    // The first ratio has 16 significant digits, so a writer that stops at 15 fails the exact
    // comparison below.
    const double ratios[] = {3.141592653589793, 1e-7, 123456.789012345};
    // The last member counts nanoseconds: 123000000 is 123 milliseconds.
    const SQL_TIMESTAMP_STRUCT stamps[] = {
        {2024, 2, 29, 13, 45, 10, 123000000}, {1999, 12, 31, 23, 59, 59, 999000000}, {2000, 1, 1, 0, 0, 0, 0}};
    for (int32_t row = 0; row < 3; ++row) {
        // Row 0 holds "Ann", row 1 is NULL although "Ann" is in its buffer, and row 2 is an empty
        // text that must not turn into NULL.
        std::strcpy(static_cast<char*>(buffers[0].element(row)), row == 2 ? "" : "Ann");
        buffers[0].indicator(row) = row == 1 ? SQL_NULL_DATA : SQL_NTS;
        std::strcpy(static_cast<char*>(buffers[1].element(row)), "it's");
        buffers[1].indicator(row) = SQL_NTS;
        std::memcpy(buffers[2].element(row), &ratios[row], sizeof(double));
        std::memcpy(buffers[3].element(row), &stamps[row], sizeof stamps[row]);
    }
    const std::vector<SQLUSMALLINT> statuses{0, 0, 0};
    const std::vector<const ColumnBuffer*> views{&buffers[0], &buffers[1], &buffers[2], &buffers[3]};
    // Blanks after the commas are not part of a name, but the one inside "first name" is.
    ASSERT_EQ(OpenOkRecordFile((folder + "ok.xml").c_str(), "first name, it's, ratio, stamp"), 0);
    writeRecordHeaders(columns);
    recordBatch(RowBatch{statuses, views, columns});
    // writeRecordFooters is not called before this, so the file must still open with all three
    // rows.
    CloseOkRecordFile();

    auto ok = ado::Recordset::create();
    ok->openFile(folder + "ok.xml");
    ASSERT_EQ(ok->recordCount(), 3);
    ASSERT_EQ(ok->fields().count(), 4u);
    EXPECT_EQ(ok->fields()[0].name(), "first name");
    EXPECT_EQ(ok->fields()[1].name(), "it's");
    for (int row = 0; row < 3; ++row, ok->moveNext()) {
        SCOPED_TRACE(row);
        const automation::Variant name = ok->fields()["first name"].value();
        if (row == 1)
            EXPECT_TRUE(name.isNull());
        else
            EXPECT_EQ(name.toString(), row == 2 ? "" : "Ann");
        EXPECT_EQ(ok->fields()["it's"].value().toString(), "it's");
        EXPECT_EQ(ok->fields()["ratio"].value().toDouble(), ratios[row]);
        const SQL_TIMESTAMP_STRUCT& s = stamps[row];
        // Dates are counted in days, so the fraction is divided down to seconds and then to days:
        // 123000000 gives 0.123 s, about 1.42e-6 days.
        const double expected = automation::dateFromParts({s.year, s.month, s.day, s.hour, s.minute, s.second}) +
                                s.fraction / 1e9 / 86400.0;
        // The tolerance of 1e-9 days is about 0.09 ms, so a timestamp off by one millisecond
        // (about 1.2e-8 days) fails.
        EXPECT_NEAR(ok->fields()["stamp"].value().toDate(), expected, 1e-9);
    }
}

}  // namespace
}  // namespace vumo
