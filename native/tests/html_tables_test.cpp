// The names of the tables of HTML pages.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "html_table_names.h"
#include "jet/extension.h"
#include "jet/statement_resolver.h"
#include "vumo/vumo.h"

namespace {

using vumo::testing::freshFolder;
using vumo::testing::renderedMessage;
using vumo::testing::writeWholeFile;

// Feeds HTML pages to GetTablesFromHTML and compares the comma-separated names and the result
// code. tablesOf writes a page to a fresh file, runs the export and watches the bytes behind the
// buffer; the page cases go through it, while the failure tests call the export directly. The
// fixture at the end opens the same page through the SQLite extension, to prove that each name
// handed out there also opens its table. This constant is the room the export may use in the
// caller's buffer, terminator included.
constexpr size_t kOutSize = 500;

// The names are what stands before the first zero byte of the buffer.
struct HtmlResult {
    int32_t result;
    std::string names;
};

// Runs the export on a file holding the page; checks that nothing past the 500 bytes is touched.
HtmlResult tablesOf(const std::string& page) {
    const std::string path = freshFolder() + "/page.html";
    writeWholeFile(path, page);
    // The 64 bytes behind the buffer are guards. They belong to the vector, so an overrun shows up
    // as a changed "#" and not as a crash.
    std::vector<char> out(kOutSize + 64, '#');
    const int32_t result = GetTablesFromHTML(path.c_str(), out.data());
    for (size_t i = kOutSize; i < out.size(); ++i) EXPECT_EQ(out[i], '#') << "written past the buffer at " << i;
    return {result, out.data()};
}

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct PageCase {
    const char* name;
    const char* page;
    int32_t result;
    const char* names;
};

void PrintTo(const PageCase& page, std::ostream* out) { *out << page.name; }

class HtmlPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(HtmlPages, ListTheirTables) {
    const HtmlResult got = tablesOf(GetParam().page);
    EXPECT_EQ(got.result, GetParam().result);
    EXPECT_EQ(got.names, GetParam().names);
}

// A caption names its table, otherwise the last text of the first row does, and a table with
// neither adds nothing to the list. A page with an unbalanced bracket gives -34 but still delivers
// the names found before it, such as "A". In the row with byte 255 the literal is split after
// "\xff", because the following "b" is a hex digit and would be read as part of the escape.
const PageCase kPages[] = {
    {"CaptionNamesTheTable", "<table><caption>Sales</caption><tr><th>Id</th><th>Name</th></tr></table>", 0, "Sales"},
    {"LastTextOfTheFirstRow", "<table><tr><td>Id</td><td>Name</td></tr><tr><td>1</td><td>x</td></tr></table>", 0,
     "Name"},
    {"TwoTables",
     "<table><caption>Sales</caption><tr><th>Id</th></tr></table>\n"
     "<table><tr><td>Id</td><td>Name</td></tr></table>",
     0, "Sales,Name"},
    {"TableWithoutCaptionOrRows", "<table></table><table><caption>B</caption></table>", 0, "B"},
    {"TagsInAnyLetterCase", "<TABLE><Caption>Upper</CAPTION></Table><tAbLe><Tr><tD>Mixed</Td></tR></TaBlE>", 0,
     "Upper,Mixed"},
    {"AttributesInBothQuoteStyles",
     "<table border=\"1\" class='data'><caption align=\"top\">Q</caption></table>"
     "<table id='t2'><tr style=\"color: red\"><td width='10'>A</td><td colspan=\"2\">B c</td></tr></table>",
     0, "Q,B c"},
    // Names are the texts a browser shows, as the desktop-database extension finds its tables.
    {"WhiteSpaceAroundTextsIsDroppedInsideMadeOneBlank",
     "<table>\r\n  <caption>\n\t Monthly  sales \r\n</caption>\n</table>", 0, "Monthly sales"},
    {"CommentsAndOtherTagsAreSkipped",
     "<!DOCTYPE html><html><head><title>Report</title><!-- generated --></head><body>"
     "<table><tr><td><b>Total</b></td></tr></table></body></html>",
     0, "Total"},
    {"ATableNestedInACellIsNoTableOfThePage",
     "<table><tr><td><table><caption>Inner</caption></table></td><td>Outer</td></tr></table>"
     "<table><caption>Last</caption></table>",
     0, "Outer,Last"},
    {"EntitiesAreDecoded", "<table><caption>Fish &amp; Chips &#8364;</caption></table>", 0,
     "Fish & Chips \xe2\x82\xac"},
    {"NonAsciiNames", "<table><caption>Umsatz \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac</caption></table>", 0,
     "Umsatz \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac"},
    {"BlankAfterTheBracketIsNoTag", "< table><caption>Lost</caption></table>", 0, ""},
    {"ATableWithAnEmptyCaptionAndNoRowsHasNoName",
     "<table><caption>First</caption></table><table><caption></caption></table>", 0, "First"},
    // The separator goes in only after a non-empty list, so an empty first name leaves no trace.
    {"AnEmptyFirstCaptionAddsNothing", "<table><caption></caption></table><table><caption>B</caption></table>", 0, "B"},
    {"GreaterThanInATextIsUnbalanced", "<table><caption>A</caption></table><p>3 > 2</p>", -34, "A"},
    {"LessThanInsideATagIsUnbalanced", "<table><caption>A</caption></table><b <i>x</i>", -34, "A"},
    {"CommentHoldingATagIsUnbalanced", "<!-- <table> -->", -34, ""},
    {"APageEndingInsideATagDropsIt", "<table><caption>A</caption></table><tab", 0, "A"},
    {"AnEmptyFile", "", 0, ""},
    {"Byte255IsAnOrdinaryCharacter",
     "<table><caption>a\xff"
     "b</caption></table>",
     0,
     "a\xff"
     "b"},
};

// Without this lambda the cases would be numbered, and a failure would not tell which page it was.
INSTANTIATE_TEST_SUITE_P(Pages, HtmlPages, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlTables, FailuresRecordThePath) {
    const std::string folder = freshFolder();
    const std::string missing = folder + "/missing.html";
    // Starts with old content, so the empty string below proves that the export clears the buffer
    // even when the file cannot be opened.
    char out[kOutSize] = "old";
    EXPECT_EQ(GetTablesFromHTML(missing.c_str(), out), -29);
    EXPECT_STREQ(out, "");
    // The path has to be rendered before -29 is raised again, which the call with the null path
    // further down does.
    EXPECT_EQ(renderedMessage(-29), "Cannot open file " + missing);

    // A folder opens for reading but every read fails.
    EXPECT_EQ(GetTablesFromHTML(folder.c_str(), out), -30);
    EXPECT_EQ(renderedMessage(-30), "Cannot read file " + folder);

    const std::string page = folder + "/bad.html";
    // A ">" with no open tag before it is enough for -34.
    writeWholeFile(page, "x > y");
    EXPECT_EQ(GetTablesFromHTML(page.c_str(), out), -34);
    EXPECT_EQ(renderedMessage(-34), "Unbalanced tag in file " + page);
    // A null path is reported like a file that cannot be opened.
    EXPECT_EQ(GetTablesFromHTML(nullptr, out), -29);
    // Without an output buffer the page is still read to its fault, so the result is -34 as
    // before.
    EXPECT_EQ(GetTablesFromHTML(page.c_str(), nullptr), -34);
}

TEST(HtmlTables, LongTextsAndManyTablesStayInsideTheirBuffers) {
    // Three kinds of excess in one page: a text of 5000 bytes, a tag name of 3000 letters and more
    // tables than the list can hold. None of them is an error, so the result stays 0.
    const std::string longText(5000, 'w');
    std::string page = "<table><caption>" + longText + "</caption></table>";
    page += "<" + std::string(3000, 'T') + " a=1>";
    for (int i = 0; i < 200; ++i) page += "<table><caption>table" + std::to_string(i) + "</caption></table>";
    const HtmlResult got = tablesOf(page);
    EXPECT_EQ(got.result, 0);
    // Less than 500, because the terminator needs the last byte. An ASSERT, as the positions below
    // make no sense for an overlong list.
    ASSERT_LT(got.names.size(), kOutSize);
    // A single text is kept up to 199 bytes. With the comma behind it the next name starts at
    // position 200, which the last check of this test uses.
    EXPECT_EQ(got.names.substr(0, 200), std::string(199, 'w') + ",");
    // Only whole names: the list ends with a complete one.
    const std::string last = got.names.substr(got.names.rfind(',') + 1);
    // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
    // test. A name cut to "tab" would fail it.
    EXPECT_EQ(last.rfind("table", 0), 0u) << last;
    EXPECT_EQ(got.names.find("table0,table1,"), 200u);
}

TEST(HtmlTables, AKeptTextIsNeverCutInsideACharacter) {
    // The limit of 199 bytes falls between the two bytes of the last character. Keeping its first
    // byte would leave broken UTF-8, so the whole character goes and 198 bytes remain.
    std::string caption = std::string(198, 'a') + "\xc3\xa4";  // 200 bytes, the last character two of them
    const HtmlResult got = tablesOf("<table><caption>" + caption + "</caption></table>");
    EXPECT_EQ(got.names, std::string(198, 'a'));
}

// The desktop-database extension reads the same page with the same reader: the names that the
// export hands out are the names that open the tables there.
class HtmlTablesThroughTheExtension : public ::testing::Test {
protected:
    // sqlite3_close_v2 puts off the real closing while statements are still open, and it accepts
    // null.
    struct Close {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };

    // The members at the end of the class are initialised before this body runs, so page_ already
    // names a file in an existing folder. sqlite3_open can hand out a handle even when it fails,
    // so db_ takes it over in any case. The extension has to be registered before firstColumnOf
    // resolves a statement on this connection.
    HtmlTablesThroughTheExtension() {
        sqlite3* opened = nullptr;
        sqlite3_open(":memory:", &opened);
        db_.reset(opened);
        jet::registerExtension(db_.get());
        writeWholeFile(page_, kPage);
    }

    // The values of the table's first column, joined by ",", or the error's text.
    std::string firstColumnOf(const std::string& table) {
        // Failures come back as text instead of ending the test, whether SQLite refuses the
        // statement or an exception is thrown. The caller can then compare the message like a
        // value.
        try {
            // The bracketed source names the file and the table in the desktop database's syntax,
            // which SQLite does not know. resolveStatement gives the SQL that is prepared next, on
            // the same connection.
            const auto resolved =
                jet::resolveStatement(db_.get(), "SELECT * FROM [HTML Import;DATABASE=" + page_ + "].[" + table + "]");
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db_.get(), resolved.sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
                return sqlite3_errmsg(db_.get());
            // A table with the rows 1 and 2 would give "1,2". The page's tables have one data row
            // each, so a single number comes back.
            std::string values;
            while (sqlite3_step(statement) == SQLITE_ROW)
                values += (values.empty() ? "" : ",") +
                          std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            // Releases the statement before the next table is opened. After a failed prepare there
            // is nothing to release, since SQLite then sets the statement to null.
            sqlite3_finalize(statement);
            return values;
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    // The first column of the four outer tables holds 1, 2, 3 and 4, so the value read shows which
    // table a name has opened. Their names need different work: an entity in a caption, a bold
    // part inside a header cell, line breaks with a numeric entity, and non-breaking spaces. The
    // table inside the third one must not be listed.
    static constexpr const char* kPage =
        "<html><body>\n"
        "<table><caption>Sales &amp; "
        "Costs</caption><tr><th>id</th><th>what</th></tr><tr><td>1</td><td>s</td></tr></table>\n"
        "<table><thead><tr><th>id</th><th>Region <b>North</b></th></tr></thead>"
        "<tbody><tr><td>2</td><td>n</td></tr></tbody></table>\n"
        "<table><caption>\n  Umsatz   &#228;\n</caption><tr><td>id</td><td>x</td></tr>"
        "<tr><td>3</td><td><table><caption>Inner</caption><tr><td>no</td></tr></table>u</td></tr></table>\n"
        "<table><tr><td>id</td><td>Fish&nbsp;&amp;&nbsp;Chips</td></tr><tr><td>4</td><td>f</td></tr></table>\n"
        "</body></html>\n";

    // Each test gets a new fixture and with it a folder of its own. This member has to be set
    // before the constructor's body writes the page.
    std::string page_ = freshFolder() + "/page.html";
    std::unique_ptr<sqlite3, Close> db_;
};

TEST_F(HtmlTablesThroughTheExtension, GiveTheSameNamesAndEachNameOpensItsTable) {
    char out[kOutSize];
    // An ASSERT, because out is not initialised and is read as a string right after.
    ASSERT_EQ(GetTablesFromHTML(page_.c_str(), out), 0);
    const std::string names = out;
    // The bold part of a cell belongs to the cell's text, giving "Region North", and the
    // non-breaking spaces appear as ordinary blanks.
    EXPECT_EQ(names, "Sales & Costs,Region North,Umsatz \xc3\xa4,Fish & Chips");

    // The extension lists the tables it has when asked for one it has not.
    EXPECT_NE(firstColumnOf("Inner").find("(it has Sales & Costs, Region North, Umsatz \xc3\xa4, Fish & Chips)"),
              std::string::npos)
        << firstColumnOf("Inner");

    std::vector<std::string> opened;
    // Splits the list at its commas. For "A,B" the first round takes 0 to 1; the second finds no
    // comma, so the end is clamped to 3, and from becomes 4, which ends the loop. The "<=" means
    // that a trailing comma would be tried as an empty name and not be overlooked. None of this
    // page's names contains a comma itself.
    for (size_t from = 0; from <= names.size();) {
        const size_t comma = std::min(names.find(',', from), names.size());
        opened.push_back(firstColumnOf(names.substr(from, comma - from)));
        from = comma + 1;
    }
    // The order matters as well: the n-th name in the list has to open the n-th table of the page.
    EXPECT_EQ(opened, (std::vector<std::string>{"1", "2", "3", "4"}));
}

}  // namespace
