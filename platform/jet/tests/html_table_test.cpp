/*
 * Runs SELECT statements on tables of HTML files through the statement resolver and compares the
 * rows as text. The fixture writes one export with two tables, one named by its caption and one
 * without. The error cases add damaged files to the same folder and check the message, then that
 * the connection is left as it was.
 */
#include <gtest/gtest.h>

#include "file_fixture.h"
#include "jet/error.h"
#include "jet/statement_resolver.h"
#include "sqlite_fixture.h"

namespace {

using jet::testing::rowsOf;

// As the engine's own HTML export writes a result.
const char* kExport =
    "<HTML DIR=LTR>\r\n<HEAD>\r\n<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=Windows-1252'>\r\n"
    "<TITLE>Prices</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<TABLE DIR=LTR BORDER=1 CELLSPACING=0 "
    ">\r\n<CAPTION>Prices</CAPTION>\r\n"
    "<TR>\r\n<TD DIR=LTR ALIGN=CENTER STYLE='BACKGROUND=SILVER'>code</TD>\r\n"
    "<TD DIR=LTR ALIGN=CENTER STYLE='BACKGROUND=SILVER'>price</TD>\r\n</TR>\r\n"
    "<TR>\r\n<TD DIR=LTR ALIGN=LEFT>A1</TD>\r\n<TD DIR=LTR ALIGN=RIGHT>1.5</TD>\r\n</TR>\r\n"
    "<TR>\r\n<TD DIR=LTR ALIGN=LEFT>B&amp;2</TD>\r\n<TD DIR=LTR ALIGN=RIGHT>&nbsp;</TD>\r\n</TR>\r\n"
    "</TABLE>\r\n"
    "<table><tr><th>n</th><th>Second</th></tr><tr><td>1</td><td><b>x</b>  y</td></tr><tr><td>2</td></tr></table>\r\n"
    "</BODY>\r\n</HTML>\r\n";

// Member order matters: folder must exist before file is written into it, and db is destroyed
// before the folder is removed.
class HtmlTableTest : public ::testing::Test {
protected:
    // resolved stays in a local until the rows are read, because its guard holds the schemas that
    // the SQL refers to.
    std::string query(const std::string& statement) {
        auto resolved = jet::resolveStatement(db.get(), statement);
        return rowsOf(db.get(), resolved.sql);
    }
    std::string ref(const std::string& table) const { return "[HTML Import;DATABASE=" + file + "]." + table; }

    jet::testing::TempFolder folder;
    std::string file = folder.write("export.html", kExport);
    jet::testing::SqlitePtr db = jet::testing::openDatabase();
};

TEST_F(HtmlTableTest, ReadsATableByItsCaption) {
    // The entity in B&amp;2 is decoded, 1.5 arrives as a number, and a cell with only &nbsp; reads
    // as NULL.
    EXPECT_EQ(query("SELECT code, price, typeof(price) FROM " + ref("Prices") + " ORDER BY code"),
              "A1|1.5|real\nB&2|NULL|null");
}

TEST_F(HtmlTableTest, ATableWithoutCaptionIsNamedByTheLastTextOfItsFirstRow) {
    // The reference says second and the heading Second, so names match without regard to case. The
    // short last row is filled up with NULL.
    EXPECT_EQ(query("SELECT n, Second FROM " + ref("[second]") + " ORDER BY n"), "1|x y\n2|NULL");
}

TEST_F(HtmlTableTest, BadInputGivesClearErrors) {
    auto messageOf = [&](const std::string& statement) {
        try {
            query(statement);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(messageOf("SELECT * FROM " + ref("Costs")).find("has no table Costs (it has Prices, Second)"),
              std::string::npos);
    // The first row gives one column, so the two cells of the second row do not fit.
    folder.write("bad.html", "<table><tr><td>a</td></tr><tr><td>1</td><td>2</td></tr></table>");
    EXPECT_NE(messageOf("SELECT * FROM [HTML Import;DATABASE=" + folder.str() + "/bad.html].a").find("row 2"),
              std::string::npos);
    folder.write("broken.html", "<table><tr <td>a</td></tr></table>");
    EXPECT_NE(
        messageOf("SELECT * FROM [HTML Import;DATABASE=" + folder.str() + "/broken.html].a").find("unbalanced tag"),
        std::string::npos);
    EXPECT_NE(messageOf("SELECT * FROM [HTML Import;DATABASE=" + folder.str() + "/none.html].a").find("does not exist"),
              std::string::npos);
    // Only the main database is listed: the failed statements left nothing attached.
    EXPECT_EQ(rowsOf(db.get(), "SELECT count(*) FROM pragma_database_list"), "1");
}

}  // namespace
