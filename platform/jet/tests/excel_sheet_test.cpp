#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "file_fixture.h"
#include "jet/statement_resolver.h"
#include "sqlite_fixture.h"

namespace {

using jet::testing::rowsOf;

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
        worksheet_write_number(orders, 3, 0, 3, nullptr);  // row 3 left empty
        worksheet_write_string(orders, 3, 1, "Bob", nullptr);
        worksheet_write_number(orders, 3, 2, 7, nullptr);
        lxw_worksheet* other = workbook_add_worksheet(workbook, "Other");
        worksheet_write_string(other, 0, 0, "x", nullptr);
        workbook_close(workbook);
    }

    std::string query(const std::string& statement) {
        auto resolved = jet::resolveStatement(db.get(), statement);
        return rowsOf(db.get(), resolved.sql);
    }

    std::string errorOf(const std::string& statement) {
        try {
            query(statement);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }

    jet::testing::TempFolder folder;
    std::string book = (folder.path() / "book.xlsx").string();
    jet::testing::SqlitePtr db = jet::testing::openDatabase();
};

TEST_F(ExcelSheetTest, ReadsASheetWithItsTypes) {
    EXPECT_EQ(query("SELECT id, customer, amount, typeof(amount), placed, paid FROM [Excel 8.0;DATABASE=" + book + ";].[Orders$]"),
              "1|Ann & Co|12.5|real|2024-03-01|1\nNULL|NULL|NULL|null|NULL|NULL\n3|Bob|7.0|real|NULL|NULL");
    EXPECT_EQ(query("SELECT count(*) FROM [Excel 5.0;DATABASE=" + book + ";].[orders$] WHERE id IS NOT NULL"), "2");
}

TEST_F(ExcelSheetTest, BadWorkbooksGiveClearErrors) {
    EXPECT_NE(errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + book + ";].[Missing$]").find("has no sheet Missing (it has Orders, Other)"),
              std::string::npos);
    const std::string xls = folder.write("old.xls", "\xD0\xCF\x11\xE0 not a zip archive at all, but long enough");
    EXPECT_NE(errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + xls + ";].[S$]").find("only .xlsx workbooks can be read"),
              std::string::npos);
    EXPECT_NE(errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + folder.str() + "/none.xlsx;].[S$]").find("does not exist"),
              std::string::npos);
    EXPECT_NE(errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + book + ";].[Orders$A1:B2]").find("cell ranges"), std::string::npos);
    EXPECT_EQ(rowsOf(db.get(), "SELECT count(*) FROM pragma_database_list"), "1");
}

// The workbook's bytes with the middle of one member's stored data turned over.
std::string withDamagedMember(std::string bytes, const std::string& member) {
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
        const auto word = [&](std::size_t i) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
        };
        const std::size_t nameLength = word(at + 26);
        if (bytes.compare(at + 30, nameLength, member) != 0) continue;
        const std::size_t data = at + 30 + nameLength + word(at + 28);
        const std::size_t packed = word(at + 18);
        for (std::size_t i = data + packed / 2; i < data + packed / 2 + 4; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        return bytes;
    }
    ADD_FAILURE() << member << " is not in the workbook";
    return bytes;
}

TEST_F(ExcelSheetTest, AWorkbookWithADamagedMemberIsRefused) {
    const std::string original = folder.read("book.xlsx");
    for (const std::string member : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml"}) {
        SCOPED_TRACE(member);
        const std::string damaged = folder.write("damaged.xlsx", withDamagedMember(original, member));
        const std::string error = errorOf("SELECT * FROM [Excel 8.0;DATABASE=" + damaged + ";].[Orders$]");
        EXPECT_NE(error.find("the workbook " + damaged + " is damaged (" + member + ": "), std::string::npos) << error;
    }
}

// As the engine's export of a result to a workbook writes it (its "$]" already made "]").
TEST_F(ExcelSheetTest, SelectIntoANewWorkbookWritesTheSheet) {
    jet::testing::exec(db.get(), "CREATE TABLE TEMP_1(id INTEGER, name TEXT, amount REAL, placed DATETIME);"
                                 "INSERT INTO TEMP_1 VALUES (1, 'Ann', 2.5, '2024-03-01 10:00:00'), (2, NULL, NULL, NULL)");
    const std::string fresh = (folder.path() / "fresh.xlsx").string();
    {
        auto resolved = jet::resolveStatement(db.get(), "select * into [Excel 5.0;DATABASE=" + fresh + ";].[Result] from TEMP_1");
        jet::testing::exec(db.get(), resolved.sql);
    }
    EXPECT_EQ(query("SELECT id, name, amount, placed FROM [Excel 8.0;DATABASE=" + fresh + ";].[Result$] ORDER BY id"),
              "1|Ann|2.5|2024-03-01 10:00:00\n2|NULL|NULL|NULL");
    const std::string empty = (folder.path() / "empty.xlsx").string();
    {
        auto resolved = jet::resolveStatement(db.get(), "select * into [Excel 5.0;DATABASE=" + empty + ";].[E] from TEMP_1 where 1=2");
        jet::testing::exec(db.get(), resolved.sql);
    }
    EXPECT_EQ(query("SELECT count(*) FROM [Excel 8.0;DATABASE=" + empty + ";].[E$]"), "0");
}

// Rows go into the sheet as they come; a statement that fails after some rows leaves no
// workbook behind.
TEST_F(ExcelSheetTest, ManyRowsArriveAndAFailedStatementLeavesNoWorkbook) {
    jet::testing::exec(db.get(), "CREATE TABLE big(id INTEGER, name TEXT, b);"
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                 "INSERT INTO big SELECT i, 'name ' || i, CASE WHEN i = 4000 THEN x'00' END FROM n");
    const std::string many = (folder.path() / "many.xlsx").string();
    {
        auto resolved = jet::resolveStatement(db.get(), "select id, name into [Excel 5.0;DATABASE=" + many + ";].[Rows] from big");
        jet::testing::exec(db.get(), resolved.sql);
    }
    EXPECT_EQ(query("SELECT count(*), sum(id), max(name) FROM [Excel 8.0;DATABASE=" + many + ";].[Rows$]"),
              "5000|12502500|name 999");
    const std::string failed = (folder.path() / "failed.xlsx").string();
    EXPECT_NE(errorOf("select id, b into [Excel 5.0;DATABASE=" + failed + ";].[Rows] from big").find("binary values"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(failed));
}

TEST_F(ExcelSheetTest, SelectIntoAnExistingWorkbookIsRefused) {
    jet::testing::exec(db.get(), "CREATE TABLE t(a)");
    EXPECT_NE(errorOf("SELECT a INTO [Excel 8.0;DATABASE=" + book + ";].[New$] FROM t").find("exists already"), std::string::npos);
    EXPECT_NE(errorOf("SELECT a INTO [Excel 8.0;DATABASE=" + folder.str() + "/x.xlsx;].[a:b] FROM t").find("cannot name a sheet"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.xlsx"));
}

}  // namespace
