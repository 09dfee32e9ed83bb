/*
 * Tests reading and writing workbook sheets through SQL statements that name a workbook in
 * brackets. The fixture writes a small workbook with libxlsxwriter and opens a database; query and
 * errorOf resolve a statement against it and give its rows or its error text. The reading tests
 * cover cell types, legacy files and damaged input. The writing tests run SELECT INTO, read the
 * sheet back with a query and, for an existing workbook, compare the package member by member.
 */
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>
#include <pugixml.hpp>

#include <fstream>
#include <map>

#include "zip_archive.h"

#include "file_fixture.h"
#include "jet/file_source_catalogue.h"
#include "jet/statement_resolver.h"
#include "sqlite_fixture.h"

namespace {

using jet::testing::rowsOf;

// The member order matters: book is built from folder, so folder must be declared first, and both
// are ready before the constructor body writes the file.
class ExcelSheetTest : public ::testing::Test {
protected:
    ExcelSheetTest() {
        lxw_workbook* workbook = workbook_new(book.c_str());
        lxw_worksheet* orders = workbook_add_worksheet(workbook, "Orders");
        lxw_format* dateFormat = workbook_add_format(workbook);
        format_set_num_format(dateFormat, "yyyy-mm-dd");
        worksheet_write_string(orders, 0, 0, "id", nullptr);
        worksheet_write_string(orders, 0, 1, "customer", nullptr);
        worksheet_write_string(orders, 0, 2, "amount", nullptr);
        worksheet_write_string(orders, 0, 3, "placed", nullptr);
        worksheet_write_string(orders, 0, 4, "paid", nullptr);
        worksheet_write_number(orders, 1, 0, 1, nullptr);
        worksheet_write_string(orders, 1, 1, "Ann & Co", nullptr);
        worksheet_write_number(orders, 1, 2, 12.5, nullptr);
        worksheet_write_number(orders, 1, 3, 45352, dateFormat);  // 2024-03-01
        worksheet_write_boolean(orders, 1, 4, 1, nullptr);
        // Row indexes are 0-based, so index 2, the sheet's third row, gets no cells. It has to
        // read as a row of NULLs rather than vanish.
        worksheet_write_number(orders, 3, 0, 3, nullptr);  // row 3 left empty
        worksheet_write_string(orders, 3, 1, "Bob", nullptr);
        worksheet_write_number(orders, 3, 2, 7, nullptr);
        lxw_worksheet* other = workbook_add_worksheet(workbook, "Other");
        worksheet_write_string(other, 0, 0, "x", nullptr);
        // libxlsxwriter writes the file only on close, so this must come before any query.
        workbook_close(workbook);
    }

    std::string query(const std::string& statement) { return jet::testing::resolvedRows(db.get(), statement); }
    std::string errorOf(const std::string& statement) { return jet::testing::resolveError(db.get(), statement); }

    jet::testing::TempFolder folder;
    std::string book = (folder.path() / "book.xlsx").string();
    jet::testing::SqlitePtr db = jet::testing::openDatabase();
};

TEST_F(ExcelSheetTest, ReadsASheetWithItsTypes) {
    // The 7 comes back as 7.0 because the column also holds 12.5 and reads as real. The boolean
    // reads as 1, and the date cell as a date without a time.
    EXPECT_EQ(query("SELECT id, customer, amount, typeof(amount), placed, paid FROM [Excel 8.0;DATABASE=" + book +
                    ";].[Orders$]"),
              "1|Ann & Co|12.5|real|2024-03-01|1\nNULL|NULL|NULL|null|NULL|NULL\n3|Bob|7.0|real|NULL|NULL");
    // The sheet is found without regard to case, and the condition leaves out the empty row, so
    // two of the three rows remain.
    EXPECT_EQ(query("SELECT count(*) FROM [Excel 5.0;DATABASE=" + book + ";].[orders$] WHERE id IS NOT NULL"), "2");
}

TEST_F(ExcelSheetTest, BadWorkbooksGiveClearErrors) {
    // The message lists the sheets that do exist, in workbook order.
    EXPECT_NE(errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + book + ";].[Missing$]")
                  .find("has no sheet Missing (it has Orders, Other)"),
              std::string::npos);
    // This file is refused as damaged, while the plain text below is refused as no workbook at
    // all; the content decides between the two messages.
    const std::string xls =
        folder.write("old.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + " no compound file");
    EXPECT_NE(
        errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + xls + ";].[S$]").find("the workbook " + xls + " is damaged"),
        std::string::npos);
    const std::string text = folder.write("text.xls", "id,name\n1,a\n");
    EXPECT_NE(errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + text + ";].[S$]")
                  .find("is neither an .xlsx nor an .xls workbook"),
              std::string::npos);
    EXPECT_NE(errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + folder.str() + "/none.xlsx;].[S$]").find("does not exist"),
              std::string::npos);
    EXPECT_NE(errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + book + ";].[Orders$A1:B2]").find("cell ranges"),
              std::string::npos);
    // None of the failed statements may leave a database attached, so only the main one is listed.
    EXPECT_EQ(rowsOf(db.get(), "SELECT count(*) FROM pragma_database_list"), "1");
}

// A legacy .xls workbook (made by fixtures/make_legacy_workbook.py) reads with the types an
// .xlsx sheet gives; a cut-off copy is refused as damaged.
TEST_F(ExcelSheetTest, ReadsALegacyWorkbookWithTheSameTypes) {
    const std::string legacy = std::string(JET_TEST_FIXTURES) + "/legacy.xls";
    // Sheets are listed as table names, each with the trailing $ that a statement uses.
    EXPECT_EQ(jet::workbookTables(legacy), (std::vector<std::string>{"Orders$", "Notes$"}));
    // The stamp column holds a time as well and keeps it, while placed shows the date alone. The
    // empty row reads as NULLs, as it does for the .xlsx sheet.
    EXPECT_EQ(
        query("SELECT id, typeof(id), customer, amount, typeof(amount), placed, paid, stamp FROM [Excel 8.0;DATABASE=" +
              legacy + ";].[orders$]"),
        "1|integer|Ann & Co|12.5|real|2024-03-01|1|2024-03-01 10:30:00\n"
        "NULL|null|NULL|NULL|null|NULL|NULL|NULL\n"
        "3|integer|Stra\xC3\x9F"
        "e|7.0|real|NULL|NULL|NULL");
    EXPECT_EQ(query("SELECT x FROM [Excel 8.0;DATABASE=" + legacy + ";].[Notes$]"), "only");
    EXPECT_NE(errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + legacy + ";].[Missing$]")
                  .find("has no sheet Missing (it has Orders, Notes)"),
              std::string::npos);
    std::ifstream in(legacy, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The first third keeps the start of the file, so it is still taken for a legacy workbook and
    // fails as damaged.
    const std::string cut = folder.write("cut.xls", bytes.substr(0, bytes.size() / 3));
    EXPECT_NE(errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + cut + ";].[Orders$]")
                  .find("the workbook " + cut + " is damaged"),
              std::string::npos);
}

// The workbook's bytes with the middle of one member's stored data turned over.
std::string withDamagedMember(std::string bytes, const std::string& member) {
    // Goes from one local file header to the next by its signature. In such a header the packed
    // size is at offset 18, the name length at 26, the extra field's length at 28 and the name at
    // 30.
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
        // Reads a little-endian 16-bit number: the bytes 34 12 give 0x1234. For the packed size
        // these are the low two bytes, which is enough for the small members used here.
        const auto word = [&](std::size_t i) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8);
        };
        const std::size_t nameLength = word(at + 26);
        if (bytes.compare(at + 30, nameLength, member) != 0) continue;
        // For a header at 0 with a name of 15 characters and no extra field the data starts at 45;
        // with 300 packed bytes, the bytes 195 to 198 are changed.
        const std::size_t data = at + 30 + nameLength + word(at + 28);
        const std::size_t packed = word(at + 18);
        for (std::size_t i = data + packed / 2; i < data + packed / 2 + 4; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        return bytes;
    }
    // ADD_FAILURE lets the function go on to return a value, which a fatal assertion does not
    // allow in a function that is not void.
    ADD_FAILURE() << member << " is not in the workbook";
    return bytes;
}

TEST_F(ExcelSheetTest, AWorkbookWithADamagedMemberIsRefused) {
    const std::string original = folder.read("book.xlsx");
    // Each pass starts from the original bytes, so one member is damaged at a time, and the error
    // must name that member. The shared strings are among them because the sheet's text cells
    // refer to them.
    for (const std::string member : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml"}) {
        SCOPED_TRACE(member);
        const std::string damaged = folder.write("damaged.xlsx", withDamagedMember(original, member));
        const std::string error = errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + damaged + ";].[Orders$]");
        EXPECT_NE(error.find("the workbook " + damaged + " is damaged (" + member + ": "), std::string::npos) << error;
    }
}

// As the engine's export of a result to a workbook writes it (its "$]" already made "]").
TEST_F(ExcelSheetTest, SelectIntoANewWorkbookWritesTheSheet) {
    jet::testing::exec(db.get(),
                       "CREATE TABLE TEMP_1(id INTEGER, name TEXT, amount REAL, placed DATETIME);"
                       "INSERT INTO TEMP_1 VALUES (1, 'Ann', 2.5, '2024-03-01 10:00:00'), (2, NULL, NULL, NULL)");
    const std::string fresh = (folder.path() / "fresh.xlsx").string();
    {
        // The resolved statement stays alive while its SQL runs and is destroyed at the end of the
        // block, before the sheet is read back.
        auto resolved =
            jet::resolveStatement(db.get(), "select * into [Excel 5.0;DATABASE=" + fresh + ";].[Result] from TEMP_1");
        jet::testing::exec(db.get(), resolved.sql);
    }
    // The sheet is written as Result and read as Result$. The date text is stored as a date cell
    // and must come back as the same text, and NULLs must stay NULL.
    EXPECT_EQ(query("SELECT id, name, amount, placed FROM [Excel 8.0;DATABASE=" + fresh + ";].[Result$] ORDER BY id"),
              "1|Ann|2.5|2024-03-01 10:00:00\n2|NULL|NULL|NULL");
    const std::string empty = (folder.path() / "empty.xlsx").string();
    {
        // A result without rows still makes the sheet with its header, so the query below gives 0
        // instead of an error.
        auto resolved = jet::resolveStatement(
            db.get(), "select * into [Excel 5.0;DATABASE=" + empty + ";].[E] from TEMP_1 where 1=2");
        jet::testing::exec(db.get(), resolved.sql);
    }
    EXPECT_EQ(query("SELECT count(*) FROM [Excel 8.0;DATABASE=" + empty + ";].[E$]"), "0");
}

// Every member of the workbook with its bytes.
std::map<std::string, std::string> membersOf(const std::string& file) {
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &code);
    EXPECT_NE(archive, nullptr) << file;
    std::map<std::string, std::string> members;
    // EXPECT_NE does not stop the function, so a failed open has to return here before the handle
    // is used.
    if (!archive) return members;
    const jet::ZipArchive reader(file);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        members[name] = reader.read(name).value_or("");
    }
    // Closes the archive without writing anything to it.
    zip_discard(archive);
    return members;
}

// A workbook of two sheets, one holding a formula, gains a third: the parts of the first two
// keep their bytes, every XML part still parses, and the sheets read back.
TEST_F(ExcelSheetTest, SelectIntoAnExistingWorkbookAddsASheet) {
    jet::testing::exec(db.get(),
                       "CREATE TABLE TEMP_1(id INTEGER, name TEXT, placed DATETIME);"
                       "INSERT INTO TEMP_1 VALUES (1, 'Ann s=\"1\" <&>', '2024-03-01 10:00:00'), (2, NULL, NULL)");
    const std::string sums = (folder.path() / "sums.xlsx").string();
    {
        lxw_workbook* workbook = workbook_new(sums.c_str());
        lxw_worksheet* first = workbook_add_worksheet(workbook, "First");
        worksheet_write_string(first, 0, 0, "n", nullptr);
        worksheet_write_number(first, 1, 0, 2, nullptr);
        worksheet_write_number(first, 2, 0, 3, nullptr);
        worksheet_write_formula(first, 3, 0, "=SUM(A2:A3)", nullptr);
        lxw_worksheet* second = workbook_add_worksheet(workbook, "Second");
        worksheet_write_string(second, 0, 0, "word", nullptr);
        // This text lives in the workbook's shared strings, a part that must come through
        // unchanged although the new sheet brings strings of its own.
        worksheet_write_string(second, 1, 0, "shared", nullptr);
        workbook_close(workbook);
    }
    const auto before = membersOf(sums);
    {
        auto resolved =
            jet::resolveStatement(db.get(), "select * into [Excel 5.0;DATABASE=" + sums + ";].[Third] from TEMP_1");
        jet::testing::exec(db.get(), resolved.sql);
    }
    const auto after = membersOf(sums);
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(after.count(name));
        // These four parts list or describe sheets and styles. The styles change because the added
        // sheet has a date column and rows.
        const bool changed = name == "[Content_Types].xml" || name == "xl/workbook.xml" ||
                             name == "xl/_rels/workbook.xml.rels" || name == "xl/styles.xml";
        if (!changed) {
            EXPECT_EQ(after.at(name), bytes);
        }
    }
    // Exactly one member is added, so neither a second copy of a replaced part nor any other
    // leftover is in the package.
    EXPECT_EQ(after.size(), before.size() + 1);
    // The two sheets have the ids 1 and 2, so the new one gets 3, and sheet3.xml is still free.
    ASSERT_TRUE(after.count("xl/worksheets/sheet3.xml"));
    for (const auto& [name, bytes] : after) {
        if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
        pugi::xml_document document;
        EXPECT_TRUE(document.load_buffer(bytes.data(), bytes.size())) << name;
    }
    // The time comes back with the date, which shows that the cells point to the style added to
    // this workbook.
    EXPECT_EQ(query("SELECT id, name, placed FROM [Excel 8.0;DATABASE=" + sums + ";].[Third$] ORDER BY id"),
              "1|Ann s=\"1\" <&>|2024-03-01 10:00:00\n2|NULL|NULL");
    EXPECT_EQ(query("SELECT word FROM [Excel 8.0;DATABASE=" + sums + ";].[Second$]"), "shared");
    // The header is not counted; the two numbers and the formula row make 3.
    EXPECT_EQ(query("SELECT count(*) FROM [Excel 8.0;DATABASE=" + sums + ";].[First$]"), "3");

    // A sheet of that name (in any case) is there already: the workbook stays as it was.
    const auto unchanged = membersOf(sums);
    EXPECT_NE(errorOf("select * into [Excel 5.0;DATABASE=" + sums + ";].[second] from TEMP_1")
                  .find("already has a sheet named second"),
              std::string::npos);
    // Compares the members' names and contents, not the raw bytes of the archive.
    EXPECT_EQ(membersOf(sums), unchanged);
    EXPECT_NE(errorOf("SELECT id INTO [Excel 8.0;DATABASE=" + folder.str() + "/x.xlsx;].[a:b] FROM TEMP_1")
                  .find("cannot name a sheet"),
              std::string::npos);
    // The sheet name is refused before any file is made, so the workbook must not exist.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.xlsx"));
    // The two files are the fixture's book.xlsx and sums.xlsx; the scratch workbooks of both the
    // successful and the refused export must be gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "no scratch file is left";
}

}  // namespace
