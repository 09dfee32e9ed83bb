// The sheet writer that exports stream their rows through.

#include <gtest/gtest.h>

#include <filesystem>

#include "file_fixture.h"
#include "jet/error.h"
#include "jet/worksheet_writer.h"
#include "zip_archive.h"

namespace {

using jet::WorksheetWriter;

std::string sheetXml(const std::string& file) {
    return jet::ZipArchive(file).read("xl/worksheets/sheet1.xml").value_or("(no sheet)");
}

std::size_t entries(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Each kind of value lands in the cell the spreadsheet shows: numbers as numbers, dates (and
// the texts of a date column that read as dates) in the date style, other texts inline, an
// empty text or a value never put as no cell at all.
TEST(WorksheetWriter, CellsKeepTheirKinds) {
    jet::testing::TempFolder folder;
    const std::string file = (folder.path() / "book.xlsx").string();
    {
        WorksheetWriter sheet(file, "Orders", {{"id"}, {"placed", true}, {"note"}},
                              WorksheetWriter::Target::NewWorkbook);
        sheet.startRow();
        sheet.putNumber(0, 1);
        sheet.putDate(1, 45351.5);
        sheet.putText(2, "Ann & <Co>");
        sheet.startRow();
        sheet.putNumber(0, 2.25);
        sheet.putText(1, "2024-03-01 10:00:00");
        sheet.putText(2, "");
        sheet.startRow();
        sheet.putText(1, "not a date");
        sheet.finish();
        EXPECT_EQ(sheet.rows(), 3u);
    }
    const std::string xml = sheetXml(file);
    for (const char* cell :
         {"<c r=\"A1\" t=\"inlineStr\"><is><t>id</t></is></c>", "<c r=\"A2\"><v>1</v></c>",
          "<c r=\"B2\" s=\"1\"><v>45351.5</v></c>",
          "<c r=\"C2\" t=\"inlineStr\"><is><t>Ann &amp; &lt;Co&gt;</t></is></c>", "<c r=\"A3\"><v>2.25</v></c>",
          "<c r=\"B3\" s=\"1\"><v>45352.41666666666", "<c r=\"B4\" t=\"inlineStr\"><is><t>not a date</t></is></c>"})
        EXPECT_NE(xml.find(cell), std::string::npos) << cell << "\n" << xml;
    EXPECT_EQ(xml.find("C3"), std::string::npos) << "an empty text is an empty cell";
    EXPECT_EQ(xml.find("A4"), std::string::npos);
    EXPECT_FALSE(jet::ZipArchive(file).read("xl/sharedStrings.xml")) << "texts are written inline";
}

// A sheet that is not finished leaves no file behind, a new workbook or an existing one.
TEST(WorksheetWriter, AnUnfinishedSheetLeavesNothing) {
    jet::testing::TempFolder folder;
    const std::string file = (folder.path() / "book.xlsx").string();
    {
        WorksheetWriter sheet(file, "S", {{"a"}}, WorksheetWriter::Target::NewWorkbook);
        sheet.startRow();
        sheet.putNumber(0, 1);
    }
    EXPECT_EQ(entries(folder.path()), 0u);
    {
        WorksheetWriter sheet(file, "S", {{"a"}}, WorksheetWriter::Target::NewWorkbook);
        sheet.finish();
    }
    const std::string before = sheetXml(file);
    {
        WorksheetWriter sheet(file, "T", {{"a"}}, WorksheetWriter::Target::ExistingWorkbook);
        sheet.startRow();
    }
    EXPECT_EQ(entries(folder.path()), 1u) << "no scratch file is left";
    EXPECT_EQ(sheetXml(file), before);
    EXPECT_THROW(WorksheetWriter(file, "a/b", {{"a"}}, WorksheetWriter::Target::NewWorkbook), jet::Error);
}

// Rows beyond what a sheet holds are refused rather than dropped.
TEST(WorksheetWriter, RefusesRowsBeyondTheSheetsLimit) {
    jet::testing::TempFolder folder;
    WorksheetWriter sheet((folder.path() / "big.xlsx").string(), "S", {{"n"}}, WorksheetWriter::Target::NewWorkbook);
    for (std::size_t row = 0; row < WorksheetWriter::kMaxRows; ++row) sheet.startRow();
    sheet.putNumber(0, 1);
    try {
        sheet.startRow();
        ADD_FAILURE() << "a row past the limit was taken";
    } catch (const jet::Error& error) {
        EXPECT_NE(std::string(error.what()).find("1048575"), std::string::npos) << error.what();
    }
}

}  // namespace
