// The table lists of file data sources: a folder of text files with its "schema.ini", an
// HTML page, an .xlsx workbook, a folder of dBase files; and the sources that fail.
#include "aliases/file_source_tables.h"
#include "alias_test_support.h"
#include "aliases/db_alias.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace zelk;
using namespace zelk::test_support;

// Each test writes its sources into a temporary folder of its own and asks for their tables,
// either through an alias made by fileAlias or directly with GetFileSourceTables or
// ListFilesAsTables. What the user would be shown meanwhile is gathered in shown_, so a test can
// also check that a listing stayed silent.
class FileSourceTables : public ::testing::Test {
protected:
    // The name may hold a subfolder, as in "txt/orders.txt", whose folders are made first. The
    // stream is a temporary that closes at the end of its statement, so the text is on disk when
    // the path is returned and a call can be passed straight on as an argument. Binary mode keeps
    // each "\r\n" as written.
    std::string write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(folder_ + "/" + name).parent_path());
        std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
        return folder_ + "/" + name;
    }
    std::string folder_ = tarnwick::testing::makeTempFolder("filesource");
    ShownMessages shown_;
};

// A missing list fails the test here but goes on as an empty vector, so callers need no null check
// and an empty list stays distinct from none.
std::vector<std::string> namesOf(const std::shared_ptr<automation::Collection>& tables) {
    EXPECT_TRUE(tables) << "no list";
    return tables ? itemTexts(*tables) : std::vector<std::string>{};
}

TEST_F(FileSourceTables, ATextFolderListsItsFilesWithoutSchemaIni) {
    write("txt/orders.txt", "id,item\r\n1,tea\r\n");
    write("txt/Customers.TXT", "id\r\n");
    write("txt/schema.ini", "[orders.txt]\r\nFormat=CSVDelimited\r\n");
    write("txt/notes.csv", "x\r\n");
    write("txt/.hidden.txt", "x\r\n");
    auto alias = fileAlias(folder_ + "/txt/*.txt");
    // The extension is matched without regard to case and cut from the name, so "Customers.TXT"
    // gives "Customers". Of the files left out, ".hidden.txt" does fit the pattern and is dropped
    // all the same.
    EXPECT_EQ(namesOf(alias->GetTables()), (std::vector<std::string>{"Customers", "orders"}));
    EXPECT_TRUE(shown_.texts().empty());
}

TEST_F(FileSourceTables, FileNamesOfAPatternWithoutRegardToCase) {
    write("dbf/x.dbf", "");
    write("dbf/y.DBF", "");
    // The base name "schema" is left out with this extension too, not just as "schema.ini".
    write("dbf/schema.dbf", "");
    write("dbf/z.txt", "");
    EXPECT_EQ(namesOf(ListFilesAsTables(folder_ + "/dbf/*.dbf")), (std::vector<std::string>{"x", "y"}));
    // The alias must give the same list as the direct call above. The files are empty, so listing
    // them cannot depend on their content.
    auto alias = fileAlias(folder_ + "/dbf/*.dbf");
    EXPECT_EQ(alias->DbType(), "dBase 5.0");
    EXPECT_EQ(namesOf(alias->GetTables()), (std::vector<std::string>{"x", "y"}));
}

TEST_F(FileSourceTables, TheTextDriversCatalogueOfAFolder) {
    write("txt2/a.txt", "x\r\n");
    write("txt2/b.txt", "x\r\n");
    write("txt2/schema.txt", "x\r\n");
    // The extension "txt2" matches no file in the folder, yet the .txt files are listed, so this
    // pattern does not go the way of "*.txt". Its failure for a missing folder has a different
    // message too, as the last test shows.
    EXPECT_EQ(namesOf(GetFileSourceTables(folder_ + "/txt2/*.txt2")), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FileSourceTables, AnHtmlPageListsItsTables) {
    // The three tables cover the naming: a caption wins over the header cells, a table without one
    // takes a name from its first row, here "Name" and not "Id", and tags are recognised in either
    // case.
    const std::string page =
        write("p.htm",
              "<html><body><table><caption>Sales</caption><tr><th>Id</th><th>Name</th></tr>"
              "<tr><td>1</td><td>tea</td></tr></table>\n"
              "<TABLE><TR><TD>Id</TD><TD>Name</TD></TR></TABLE>\n"
              "<table><Caption>K\xC3\xB6ln Stock</Caption><tr><td>1</td></tr></table></body></html>");
    auto alias = fileAlias(page);
    EXPECT_EQ(alias->DbType(), "HTML");
    EXPECT_EQ(namesOf(alias->GetTables()), (std::vector<std::string>{"Sales", "Name", "K\xC3\xB6ln Stock"}));
    // A page without tables is a valid source: the list exists and is empty, and no message is
    // shown.
    EXPECT_EQ(namesOf(GetFileSourceTables(write("empty.html", "<html><p>no tables</p></html>"))),
              std::vector<std::string>{});
    EXPECT_TRUE(shown_.texts().empty());
}

TEST_F(FileSourceTables, AWorkbookListsItsSheets) {
    const std::string book = folder_ + "/book.xlsx";
    lxw_workbook* workbook = workbook_new(book.c_str());
    worksheet_write_string(workbook_add_worksheet(workbook, "Orders"), 0, 0, "id", nullptr);
    worksheet_write_string(workbook_add_worksheet(workbook, "Stock 2024"), 0, 0, "id", nullptr);
    // Closing is what writes the workbook to disk and frees it, so it has to come before the alias
    // opens the file.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    auto alias = fileAlias(book);
    EXPECT_EQ(alias->DbType(), "Excel 5.0");
    EXPECT_EQ(alias->ChannelType(), kChannelFile);
    EXPECT_EQ(namesOf(alias->GetTables()), (std::vector<std::string>{"Orders", "Stock 2024"}));
    // A file alias has no indexes and no index columns.
    std::string index = "any";
    // The index list is a collection with no items, while the two calls below return null, so
    // callers must treat them differently.
    EXPECT_EQ(alias->GetTableIndexes("Orders", "")->count(), 0u);
    EXPECT_FALSE(alias->GetIndexColumns("Orders", index, ""));
    EXPECT_FALSE(alias->GetIndexRst("Orders"));
}

// Each failure is shown to the user and gives no list, never an empty one.
TEST_F(FileSourceTables, SourcesThatFailShowWhyAndGiveNoList) {
    // This folder is never created, so the cases under it fail on a missing path. The others use
    // files that exist but cannot be read as what their extension says, such as a page whose
    // caption "3 > 2" holds a bare bracket, and a path without any extension.
    const std::string gone = folder_ + "/gone";
    struct Case {
        std::string database;  // as an alias's DatabaseFileSpec gives it
        std::string message;
    } cases[] = {
        {gone + "/*.txt", "cannot get table names for " + gone + "/*.txt"},
        {gone + "/book.xlsx", "Cannot open database " + gone + "/book.xlsx"},
        {write("notabook.xlsx", "just text"), "Cannot get table list from database " + folder_ + "/notabook.xlsx"},
        {gone + "/page.htm", "Cannot open file " + gone + "/page.htm"},
        {write("bad.htm", "<table><caption>3 > 2</caption></table>"), "Unbalanced tag in file " + folder_ + "/bad.htm"},
        {gone + "/*.txt2", "Cannot open database " + gone + "/*.txt2"},
        {folder_ + "/nothing", "Cannot get table list from database " + folder_ + "/nothing"},
    };
    for (const auto& c : cases) {
        // A new collector for each case, so that the comparison below demands exactly one message
        // and none left over from the case before.
        ShownMessages shown;
        EXPECT_FALSE(GetFileSourceTables(c.database)) << c.database;
        EXPECT_EQ(shown.texts(), std::vector<std::string>{c.message}) << c.database;
    }
}

}  // namespace
