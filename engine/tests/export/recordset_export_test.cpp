// Recordsets saved to files, each read back by the reader users have for it: the XML rowset
// by the recordset layer and libxml2, the stylesheet by libxslt, the HTML page by libxml2's
// HTML parser, the text files and the workbook by the desktop database's modules.

#include "alias_test_support.h"
#include "engine_test_support.h"
#include "export_test_support.h"

#include "automation/vb_text.h"
#include "zelk/sql_keyword_search.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <fstream>

namespace {

using automation::Variant;
using tarnwick::testing::fileContents;
using zelk::test_support::everyTypeRecordset;
using zelk::test_support::folderEntries;

// Owns a libxml2 document and frees it at the end of the scope, also when an ASSERT leaves the
// test early. A null document is allowed, so the test can check for it. It must not be copied:
// both copies would free the same document.
struct XmlDocument {
    xmlDocPtr doc = nullptr;
    explicit XmlDocument(xmlDocPtr d) : doc(d) {}
    ~XmlDocument() {
        if (doc) xmlFreeDoc(doc);
    }
};

// Errors and warnings that libxml2 reports while the object lives.
class ParserMessages {
public:
    // The handler belongs to libxml2 and not to one parser, so the object has to exist before the
    // parse starts, and one at a time: the destructor sets no handler rather than the previous
    // one.
    ParserMessages() { xmlSetStructuredErrorFunc(this, &ParserMessages::collect); }
    ~ParserMessages() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    const std::vector<std::string>& texts() const { return texts_; }

private:
    static void collect(void* self, xmlErrorPtr error) {
        // "#RowsetSchema" is the rowset format's own namespace name: not an absolute URI.
        if (error->code == XML_WAR_NS_URI_RELATIVE) return;
        static_cast<ParserMessages*>(self)->texts_.push_back(error->message ? error->message : "?");
    }
    std::vector<std::string> texts_;
};

void collectCells(xmlNodePtr node, std::vector<std::string>& cells) {
    for (; node; node = node->next) {
        // Case is ignored because the HTML parser lower-cases element names, while a stylesheet's
        // result keeps them as written.
        if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST "td") == 0) {
            // The content is a copy that belongs to the caller and has to be freed with xmlFree. A
            // cell's inner elements are not walked; their text is already in the content.
            xmlChar* content = xmlNodeGetContent(node);
            cells.emplace_back(reinterpret_cast<const char*>(content));
            xmlFree(content);
            continue;
        }
        collectCells(node->children, cells);
    }
}

// Cells follow one another row by row, so column i of row r is at fieldCount * r + i, with the
// header as row 0.
std::vector<std::string> cellsOf(xmlDocPtr doc) {
    std::vector<std::string> cells;
    collectCells(xmlDocGetRootElement(doc), cells);
    return cells;
}

using RecordsetExport = zelk::test_support::ExportFileTest;

TEST_F(RecordsetExport, XmlOpensAgainWithEveryValueAndInLibxml2) {
    auto rst = everyTypeRecordset();
    ASSERT_TRUE(save(rst, "rows.xml"));
    auto back = ado::Recordset::create();
    back->openFile(path("rows.xml"));
    // A freshly built recordset is the yardstick, so the check does not depend on where saving
    // left rst.
    auto expected = everyTypeRecordset();
    zelk::test_support::expectSameRows(*expected, *back);
    for (auto& field : expected->fields()) EXPECT_EQ(back->fields().item(field.name()).type(), field.type());

    ParserMessages messages;
    XmlDocument doc(xmlReadFile(path("rows.xml").c_str(), nullptr, XML_PARSE_NONET));
    ASSERT_NE(doc.doc, nullptr);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
}

TEST_F(RecordsetExport, XmlNeverReplacesAFileAndLeavesNothingBehind) {
    auto rst = everyTypeRecordset();
    // The temporary stream closes at the end of this statement, so "mine" is in the file before
    // save() runs.
    std::ofstream(path("rows.xml")) << "mine";
    try {
        save(rst, "rows.xml");
        ADD_FAILURE() << "an existing file was accepted";
    } catch (const automation::EngineError& error) {
        EXPECT_NE(error.description().find("rows.xml"), std::string::npos) << error.description();
    }
    EXPECT_EQ(fileContents(path("rows.xml")), "mine");
    EXPECT_EQ(folderEntries(folder_), std::vector<std::string>{"rows.xml"});
}

// The stylesheet shows the XML file as a table: libxslt turns both into an HTML table whose
// cells are the field names and every value, markup characters and line breaks included.
TEST_F(RecordsetExport, XmlWithStylesheetTransformsToTheValues) {
    auto rst = everyTypeRecordset();
    ASSERT_TRUE(save(rst, "rows.xml", "xsl=rows.xsl, other=1"));
    EXPECT_EQ(fileContents(path("rows.xml")).find("rows.xsl"), std::string::npos) << "the XML names no stylesheet";

    ParserMessages messages;
    xsltStylesheetPtr sheet = xsltParseStylesheetFile(BAD_CAST path("rows.xsl").c_str());
    ASSERT_NE(sheet, nullptr);
    XmlDocument xml(xmlReadFile(path("rows.xml").c_str(), nullptr, XML_PARSE_NONET));
    XmlDocument html(xsltApplyStylesheet(sheet, xml.doc, nullptr));
    // The result is a document of its own, so the sheet can go before the checks, where a failing
    // ASSERT would skip the call.
    xsltFreeStylesheet(sheet);
    ASSERT_NE(html.doc, nullptr);
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();

    const std::vector<std::string> cells = cellsOf(html.doc);
    const std::size_t fieldCount = rst->fields().count();
    // One header row and four records make five rows, so fieldCount * 3 below is where the third
    // record starts.
    ASSERT_EQ(cells.size(), fieldCount * 5);
    for (std::size_t i = 0; i < fieldCount; ++i) EXPECT_EQ(cells[i], rst->fields().item(i).name());
    rst->moveFirst();
    const std::size_t name = static_cast<std::size_t>(rst->fields().indexOf("name"));
    const std::size_t notes = static_cast<std::size_t>(rst->fields().indexOf("notes"));
    EXPECT_EQ(cells[fieldCount + name], rst->fields().item("name").value().toString());
    EXPECT_EQ(cells[fieldCount + notes], rst->fields().item("notes").value().toString());
    EXPECT_EQ(cells[fieldCount * 3 + name], "") << "row 3 is Null";
}

TEST_F(RecordsetExport, StylesheetFileOfItsOwnKind) {
    auto rst = everyTypeRecordset();
    // Both endings give a stylesheet as the saved file itself, not beside an XML file.
    for (const char* name : {"look.xsl", "look.sxl"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(save(rst, name));
        ParserMessages messages;
        xsltStylesheetPtr sheet = xsltParseStylesheetFile(BAD_CAST path(name).c_str());
        EXPECT_NE(sheet, nullptr);
        if (sheet) xsltFreeStylesheet(sheet);
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_NE(fileContents(path(name)).find("<TABLE BORDER='2'>\r\n"), std::string::npos);
    }
}

TEST_F(RecordsetExport, HtmlIsParsedBackToTheTrimmedValues) {
    auto rst = everyTypeRecordset();
    ASSERT_TRUE(save(rst, "page.html", "tableName=R&D<1> x=2"));
    ParserMessages messages;
    XmlDocument doc(htmlReadFile(path("page.html").c_str(), "UTF-8", HTML_PARSE_NONET));
    ASSERT_NE(doc.doc, nullptr);
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();

    const std::string text = fileContents(path("page.html"));
    EXPECT_NE(text.find("<TITLE>R&amp;D&lt;1&gt;</TITLE>"), std::string::npos) << "the option ends at the blank";
    EXPECT_NE(text.find("<CAPTION>R&amp;D&lt;1&gt;</CAPTION>"), std::string::npos);
    EXPECT_NE(text.find("charset=UTF-8"), std::string::npos);
    const std::vector<std::string> cells = cellsOf(doc.doc);
    const std::size_t fieldCount = rst->fields().count();
    ASSERT_EQ(cells.size(), fieldCount * 5);
    // Skips the header; from here cell counts on in step with the records and fields of the two
    // loops.
    std::size_t cell = fieldCount;
    for (rst->moveFirst(); !rst->eof(); rst->moveNext()) {
        for (auto& field : rst->fields()) {
            SCOPED_TRACE(field.name() + " of row " + std::to_string(rst->absolutePosition()));
            const std::string shown = cells[cell++];
            // A Null or blank-only value is shown as a no-break space, U+00A0, whose UTF-8 bytes
            // are C2 A0.
            if (field.value().isNull() || automation::Trim(field.value().textOrEmpty()).empty())
                EXPECT_EQ(shown, "\xC2\xA0");  // &nbsp;
            else
                EXPECT_TRUE(zelk::test_support::sameValue(field.type(), field.value(), Variant(shown),
                                                          zelk::test_support::Keeps::TrimmedTexts));
        }
    }
    EXPECT_TRUE(rst->eof()) << "the export leaves the recordset after its last row";
}

TEST_F(RecordsetExport, HtmlOfNoRowsHasCaptionAndHeaderOnly) {
    auto rst = everyTypeRecordset();
    // The filter matches no record. Without a tableName option the caption is the file name
    // without its ending, and the one "<TR>" is the header row.
    rst->setFilter("id = 99");
    ASSERT_TRUE(save(rst, "empty.htm"));
    const std::string text = fileContents(path("empty.htm"));
    EXPECT_NE(text.find("<CAPTION>empty</CAPTION>"), std::string::npos);
    EXPECT_EQ(zelk::CountOccurrences(text, "<TR>"), 1u);
}

TEST_F(RecordsetExport, UnknownKindIsShownAndRefused) {
    auto rst = everyTypeRecordset();
    ::mkdir(path("my.data").c_str(), 0700);
    // An unknown kind returns false and shows a message; it does not raise. README has no dot, so
    // its lower-cased name is the kind.
    EXPECT_FALSE(save(rst, "rows.csv"));
    EXPECT_FALSE(save(rst, "README"));
    // A "." in a folder name does not make the kind: the file's own name does.
    EXPECT_TRUE(save(rst, "my.data/out.txt"));
    EXPECT_EQ(shown_.texts(),
              (std::vector<std::string>{"csv file not supported yet", "readme file not supported yet"}));
}

TEST_F(RecordsetExport, FolderThatCannotTakeTheFileIsAClearError) {
    auto rst = everyTypeRecordset();
    std::ofstream(path("plain")) << "a file, not a folder";
    // One folder does not exist and the other is a plain file; the message has to name the full
    // path in both cases.
    for (const char* name : {"missing/rows.txt", "plain/rows.html", "plain/rows.xml"}) {
        SCOPED_TRACE(name);
        try {
            save(rst, name);
            ADD_FAILURE() << "no error";
        } catch (const automation::EngineError& error) {
            EXPECT_NE(error.description().find(path(name)), std::string::npos) << error.description();
        }
    }
}

// A write that fails half-way (here: the file-size limit, as a full disk would) leaves the
// file that was there as it was, and no partial file beside it.
TEST_F(RecordsetExport, FailedWriteKeepsTheOldFileWhole) {
    auto rst = everyTypeRecordset();
    for (const char* name : {"rows.txt", "rows.html"}) {
        SCOPED_TRACE(name);
        std::ofstream(path(name)) << "old content";
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Writing past the limit sends SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error that the export can report.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit is lowered, to 1000 bytes, because an ordinary process could not
        // raise a lowered hard limit again. The export has to be longer than this for the write to
        // fail.
        small.rlim_cur = 1000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        bool raised = false;
        try {
            save(rst, name);
        } catch (const automation::EngineError& error) {
            raised = true;
            EXPECT_NE(error.description().find(path(name)), std::string::npos) << error.description();
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        // Limit and signal are put back before the checks, since they hold for the whole process
        // and test output may go to a file too.
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_TRUE(raised);
        EXPECT_EQ(fileContents(path(name)), "old content");
    }
    EXPECT_EQ(folderEntries(folder_), (std::vector<std::string>{"rows.html", "rows.txt"}));
}

}  // namespace
