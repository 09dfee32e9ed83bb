// Delimited and fixed-width text files and workbooks saved from a recordset, read back
// through the desktop database's text and workbook modules with the schema.ini sections the
// export wrote.

#include "alias_test_support.h"
#include "engine_test_support.h"
#include "export_test_support.h"

#include "ado/ado_error.h"
#include "ado/cancellation.h"
#include "automation/vb_text.h"
#include "event_log.h"
#include "raised_error.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace {

using tarnwick::testing::fileContents;
using zelk::test_support::everyTypeRecordset;
using zelk::test_support::expectSameRows;
using zelk::test_support::ExportFixtureOptions;
using zelk::test_support::folderEntries;

// Saves recordsets through the fixture's save and checks the files left in its folder, byte by
// byte or by querying them through the desktop connection. The file name's extension and the
// supplement text choose between delimited text, fixed width and workbook. Saving moves a
// recordset to its end, so the values read back are compared with a second recordset from the same
// builder. Refused and cancelled exports are checked by what remains: an old file must keep its
// content and no partial or extra file may appear.
class TextExport : public zelk::test_support::ExportFileTest {
protected:
    std::shared_ptr<ado::Connection> desktop_ = zelk::test_support::desktopConnection();
};

TEST_F(TextExport, DelimitedTextReadsBackToEveryValue) {
    auto rst = everyTypeRecordset();
    ASSERT_TRUE(save(rst, "data.txt"));
    EXPECT_TRUE(rst->eof());
    auto back = zelk::test_support::readTextFile(*desktop_, folder_, "data.txt");
    auto expected = everyTypeRecordset();
    expectSameRows(*expected, *back);

    const std::string text = fileContents(path("data.txt"));
    EXPECT_EQ(text.substr(0, 20), "id,small,big,flag,re");
    // The umlaut is expected as the two UTF-8 bytes C3 B6, which agrees with CharacterSet = 65001
    // in the schema section.
    EXPECT_NE(text.find("\"K\xC3\xB6ln \"\"quoted\"\", <&> ok\""), std::string::npos) << "quotes doubled";
    EXPECT_NE(text.find(",\"\","), std::string::npos) << "an empty text is not Null";
    // The row with id 3 holds Null in all its other fields: 15 fields give 14 commas with nothing
    // between them.
    EXPECT_NE(text.find("\r\n3,,,,,,,,,,,,,,\r\n"), std::string::npos) << "Null is an empty field";
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_NE(text.substr(text.size() - 4), "\r\n\r\n") << "no blank line at the end";
    EXPECT_NE(text.find("2.718281828459045"), std::string::npos) << "doubles keep every digit";
}

TEST_F(TextExport, DelimitedSchemaSectionDescribesTheFields) {
    auto rst = everyTypeRecordset();
    ASSERT_TRUE(save(rst, "data.txt"));
    // The whole file is compared, so a new schema.ini holds this one section and nothing else.
    // Widths are the defined sizes of the fields, not the lengths of the values: name has 50
    // however short its texts are.
    EXPECT_EQ(fileContents(path("schema.ini")),
              "[data.txt]\r\nColNameHeader = True\r\nCharacterSet = 65001\r\nFormat = CSVDelimited\r\n"
              "Col1=id LONG Width 4\r\nCol2=small INTEGER Width 2\r\nCol3=big CHAR Width 8\r\n"
              "Col4=flag INTEGER Width 2\r\nCol5=real FLOAT Width 8\r\nCol6=single FLOAT Width 4\r\n"
              "Col7=money CHAR Width 8\r\nCol8=amount FLOAT Width 19\r\nCol9=day DATETIME Width 6\r\n"
              "Col10=moment DATETIME Width 16\r\nCol11=name CHAR Width 50\r\n"
              "Col12=notes LONGCHAR Width 1073741823\r\nCol13=guid CHAR Width 16\r\n"
              "Col14=bytes CHAR Width 20\r\nCol15=blob LONGCHAR Width 2147483647\r\n");
}

TEST_F(TextExport, OtherDelimitersWriteNoSchemaSection) {
    struct Case {
        std::string supplement;
        std::string start;  // the file's first bytes
    };
    // Keys are accepted in any case, and a comma may separate the pairs. In the first case the
    // expected start runs past the header to the 1 of the first row, and the header still ends in
    // CR LF.
    const std::vector<Case> cases = {
        {"FieldDelimit=; RecordDelimit=|",
         "id;small;big;flag;real;single;money;amount;day;moment;name;notes;guid;bytes;blob\r\n1;"},
        {"fielddelimit=;,recorddelimit=vbCrLf", "id;small"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.supplement);
        auto rst = everyTypeRecordset();
        ASSERT_TRUE(save(rst, "semi.txt", c.supplement));
        const std::string text = fileContents(path("semi.txt"));
        EXPECT_EQ(text.substr(0, c.start.size()), c.start);
        // The value holds both delimiters and a tab, so it must stand in quotes to remain one
        // field.
        EXPECT_NE(text.find("\"semi;colon|pipe\ttab\""), std::string::npos);
    }
    // The text file is alone in the folder, so no schema.ini was written beside it.
    EXPECT_EQ(folderEntries(folder_), std::vector<std::string>{"semi.txt"});
}

TEST_F(TextExport, FixedWidthReadsBackToTheTrimmedValues) {
    // Line breaks are left out of the values because the fixed-width form refuses them.
    auto rst = everyTypeRecordset({.lineBreaks = false});
    ASSERT_TRUE(save(rst, "fixed.txt", "fmt=FIXED"));
    auto back = zelk::test_support::readTextFile(*desktop_, folder_, "fixed.txt");
    auto expected = everyTypeRecordset({.lineBreaks = false});
    // Columns are padded with blanks, so blanks at the edge of a value can't be told from padding;
    // the comparison allows for that.
    expectSameRows(*expected, *back, zelk::test_support::Keeps::TrimmedTexts);

    const std::string ini = fileContents(path("schema.ini"));
    EXPECT_TRUE(ini.starts_with(
        "[fixed.txt]\r\nColNameHeader = False\r\nFormat = FixedLength\r\nMaxScanRows = 5\r\nCharacterSet = 65001\r\n"))
        << ini;
    // Here the widths come from the data, not from the defined sizes 4 and 2. The longest small
    // value, -32768, has 6 characters and gets width 7, which leaves a blank between the columns.
    EXPECT_NE(ini.find("\r\nCol1=id LONG Width 2\r\nCol2=small INTEGER Width 7\r\n"), std::string::npos) << ini;
    const std::string text = fileContents(path("fixed.txt"));
    // Numbers stand at the right of their columns: " 1" fills the 2 characters of id and " -32768"
    // the 7 of small, 9 together.
    EXPECT_EQ(text.substr(0, 9), " 1 -32768");
    EXPECT_NE(text.substr(text.size() - 2), "\r\n") << "no line break after the last row";
}

TEST_F(TextExport, FixedWidthRefusesALineBreakAndWritesNothing) {
    auto rst = everyTypeRecordset();
    try {
        save(rst, "fixed.txt", "format = fixed");
        ADD_FAILURE() << "a value with a line break was written";
    } catch (const automation::EngineError& error) {
        // The message has to name the field that holds the line break, so that the user can find
        // it.
        EXPECT_NE(error.description().find("notes"), std::string::npos) << error.description();
    }
    // Neither the text file nor a schema.ini may be there, so the refusal has to come before
    // either is left in the folder.
    EXPECT_TRUE(folderEntries(folder_).empty());
}

// A section replaces the older one of its file in place (its name in any case) and keeps the
// others; a file without a section gets it appended.
TEST_F(TextExport, SchemaSectionsMergeWithTheOthers) {
    // Binary mode keeps the CR LF pairs as written on every platform. The section to replace is
    // spelled in capitals and stands between two others, and a second section of the same name
    // follows at the end.
    std::ofstream(path("schema.ini"), std::ios::binary)
        << "; made by hand\r\n[a.txt]\r\nFormat = TabDelimited\r\n\r\n[DATA.TXT]\r\nColNameHeader = False\r\nCol1=x "
           "CHAR Width 3\r\n"
           "[b.txt]\r\nFormat = CSVDelimited\r\n[data.txt]\r\nkept = later repeat\r\n";
    auto rst = everyTypeRecordset();
    ASSERT_TRUE(save(rst, "data.txt"));
    const std::string ini = fileContents(path("schema.ini"));
    // The replaced section takes the new spelling of the name, while the comment line, the section
    // before it and the blank line stay as they were.
    EXPECT_TRUE(ini.starts_with("; made by hand\r\n[a.txt]\r\nFormat = TabDelimited\r\n\r\n[data.txt]\r\n")) << ini;
    // Only the first section of that name is replaced; the later repeat survives with its own
    // line.
    EXPECT_NE(
        ini.find("Col15=blob LONGCHAR Width 2147483647\r\n[b.txt]\r\nFormat = CSVDelimited\r\n[data.txt]\r\nkept = "
                 "later repeat\r\n"),
        std::string::npos)
        << ini;
    EXPECT_EQ(ini.find("Col1=x"), std::string::npos);

    ASSERT_TRUE(save(rst, "other.txt"));
    const std::string more = fileContents(path("schema.ini"));
    // The old content must be an unchanged prefix of the new one, with the added section directly
    // behind it. The 13 characters compared are the 11 of [other.txt] and its CR LF.
    EXPECT_EQ(more.substr(0, ini.size()), ini);
    EXPECT_EQ(more.substr(ini.size(), 13), "[other.txt]\r\n");
}

// A query's rows read forward only are written as they are read, into the same file that
// the recordset holding them all gives; the forms that need the rows twice or whole refuse
// it and leave no file.
TEST_F(TextExport, ForwardOnlyQueryWritesTheSameFileAsAHeldRecordset) {
    constexpr int kRows = 30000;
    desktop_->execute("create table t (id integer, name varchar(30), amount numeric(10,2), note varchar(50))");
    // The note column cycles through Null, a text with a comma and quotes, and empty texts, so the
    // streamed rows need each way of writing a field. For i = 29999 the amount is 999 * 1.25 =
    // 1248.75 and the note is empty.
    desktop_->execute(
        "insert into t with recursive s(i) as (select 1 union all select i + 1 from s where i < " +
        std::to_string(kRows) +
        ") select i, 'name ' || i, (i % 1000) * 1.25, case i % 5 when 0 then null when 1 then 'a, \"quoted\" "
        "note' else '' end from s");
    const std::string query = "select * from t order by id";
    // Each call opens the query anew, because a forward-only recordset can't go back to its first
    // row once a save has read it.
    const auto forwardOnly = [&] {
        auto rst = ado::Recordset::create();
        rst->setCursorLocation(ado::adUseServer);
        rst->setCursorType(ado::adOpenForwardOnly);
        rst->open(query, desktop_);
        return rst;
    };

    auto held = desktop_->execute(query);
    ASSERT_TRUE(save(held, "held.txt"));
    const std::string heldIni = fileContents(path("schema.ini"));
    auto forward = forwardOnly();
    // The same file name is used again so that the schema sections can be compared whole, name
    // included.
    ASSERT_TRUE(save(forward, "held.txt"));
    EXPECT_TRUE(forward->eof());
    EXPECT_EQ(fileContents(path("schema.ini")), heldIni);
    const std::string streamed = fileContents(path("held.txt"));
    // The held recordset was already read to its end by the first save. The comparison below only
    // succeeds if a second save starts from its first row again.
    ASSERT_TRUE(save(held, "held.txt"));
    EXPECT_EQ(streamed, fileContents(path("held.txt")));
    // One line feed per row and one for the header; no value in the table contains a line break.
    EXPECT_EQ(std::count(streamed.begin(), streamed.end(), '\n'), kRows + 1);
    EXPECT_NE(streamed.find("\r\n29999,name 29999,"), std::string::npos);

    const std::vector<std::pair<std::string, std::string>> refused = {{"fixed.txt", "fmt=fixed"}, {"rows.xml", ""}};
    for (const auto& [name, supplement] : refused) {
        SCOPED_TRACE(name);
        forward = forwardOnly();
        EXPECT_THROW(save(forward, name, supplement), automation::EngineError);
        EXPECT_FALSE(std::filesystem::exists(path(name)));
    }
}

// A query's rows streamed into the file, the export cancelled while a row takes long to come:
// the export ends with the cancellation, and the file it would have replaced stays as it was,
// nothing else left beside it.
TEST_F(TextExport, CancelledForwardOnlyExportKeepsTheOldFile) {
    using namespace std::chrono_literals;
    std::ofstream(path("data.txt")) << "kept";
    auto cancellation = std::make_shared<ado::Cancellation>();
    tarnwick::testing::EventLog log;
    std::int32_t error = 0;
    std::promise<void> endedPromise;
    std::future<void> ended = endedPromise.get_future();
    std::thread exporting([&] {
        {
            // The scope is opened before the query, so it covers both opening the recordset and
            // saving it.
            ado::CancellationScope scope(cancellation);
            // The error is kept as a number for the main thread to check. An exception that left
            // the thread's function would end the whole process.
            error = raisedErrorNumber([&] {
                // a thousand rows at once, the last one after minutes
                auto rst = ado::Recordset::create();
                rst->setCursorLocation(ado::adUseServer);
                rst->setCursorType(ado::adOpenForwardOnly);
                rst->open(
                    "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
                    "select x from c where x <= 1000 or x = 2000000000",
                    desktop_);
                log.note("opened");
                save(rst, "data.txt");
            });
            log.note("export ended");
        }
        // Set after the inner block has closed, so the cancellation scope is gone and the last
        // event noted by the time the main thread sees the future ready.
        endedPromise.set_value();
    });
    // Without this wait the cancel could hit the opening of the query instead of the save, and the
    // order of the events would not be fixed.
    log.waitFor("opened");
    log.note("Cancel");
    // again and again until the export ends, a minute at most: only a hang reaches that
    const auto endBy = std::chrono::steady_clock::now() + 60s;
    do cancellation->cancel();
    while (ended.wait_for(50ms) != std::future_status::ready && std::chrono::steady_clock::now() < endBy);
    if (ended.wait_for(0s) != std::future_status::ready) {
        exporting.detach();
        FAIL() << "the export still runs a minute after Cancel";
    }
    // The join comes before error is read, so the exporting thread can no longer be writing to it.
    exporting.join();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"opened", "Cancel", "export ended"}));
    EXPECT_EQ(error, ado::error::adErrOperationCancelled);
    EXPECT_EQ(fileContents(path("data.txt")), "kept");
    EXPECT_EQ(folderEntries(folder_), std::vector<std::string>{"data.txt"});
}

TEST_F(TextExport, TextFileIsReplacedWhole) {
    // The old file is longer than the export, so anything left of it would show as a size of
    // 100000 or more.
    std::ofstream(path("data.txt")) << std::string(100000, 'x');
    auto rst = everyTypeRecordset();
    ASSERT_TRUE(save(rst, "data.txt"));
    const std::string text = fileContents(path("data.txt"));
    EXPECT_EQ(text.substr(0, 3), "id,");
    EXPECT_LT(text.size(), 100000u);
}

TEST_F(TextExport, WorkbookReadsBackThroughTheSheetModule) {
    auto rst = everyTypeRecordset({.binary = false});
    // The sheet name may be given with its closing $, and the unrelated pair x=1 doesn't stop the
    // export.
    ASSERT_TRUE(save(rst, "book.xlsx", "Sheet=Orders$,x=1"));
    auto back = desktop_->execute("select * from [Excel 8.0;DATABASE=" + path("book.xlsx") + ";].[Orders$]");
    // The query on the sheet has no order by, so the rows are sorted here before they are compared
    // in pairs.
    back->setSort("id");
    auto expected = everyTypeRecordset({.binary = false});
    expectSameRows(*expected, *back, zelk::test_support::Keeps::WorkbookCells);
    EXPECT_EQ(folderEntries(folder_), std::vector<std::string>{"book.xlsx"});
    // The application database is opened as well, since a temporary table left by the export would
    // not show in the output folder.
    auto application = zelk::test_support::openSqliteFile(fixture_.home() + "/Zelk.mdb");
    auto temporary = application->execute("select count(*) from sqlite_master where name like 'TEMP%'");
    EXPECT_EQ(temporary->fields().item(std::size_t{0}).value().toInt32(), 0) << "no temporary table left";
}

// A workbook has no cell for a binary value: the export fails with that reason and leaves
// no file, whatever rows it had written before.
TEST_F(TextExport, WorkbookRefusesBinaryValuesAndLeavesNoFile) {
    auto rst = everyTypeRecordset();
    // The refusal comes back as false with a message shown to the user, unlike the fixed-width
    // refusal, which is thrown.
    EXPECT_FALSE(save(rst, "book.xlsx"));
    ASSERT_FALSE(shown_.texts().empty());
    EXPECT_NE(shown_.texts().back().find("binary values"), std::string::npos) << shown_.texts().back();
    EXPECT_TRUE(folderEntries(folder_).empty());
}

// Workbooks are written as .xlsx only: a .xls name is refused, whether or not a file has it.
TEST_F(TextExport, LegacyWorkbookNameIsRefusedNamingXlsx) {
    std::ofstream(path("book.xls")) << "mine";
    auto rst = everyTypeRecordset({.binary = false});
    // The first name belongs to an existing file that must stay untouched, the second to none, and
    // no file may be created for it.
    for (const char* name : {"book.xls", "new.xls"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(save(rst, name));
        ASSERT_FALSE(shown_.texts().empty());
        EXPECT_NE(shown_.texts().back().find(".xlsx"), std::string::npos) << shown_.texts().back();
    }
    EXPECT_EQ(fileContents(path("book.xls")), "mine");
    EXPECT_EQ(folderEntries(folder_), std::vector<std::string>{"book.xls"});
}

TEST_F(TextExport, ExistingWorkbookGainsTheSheetAndKeepsItsOwn) {
    auto rst = everyTypeRecordset({.binary = false});
    ASSERT_TRUE(save(rst, "book.xlsx", "Sheet=Orders"));
    // The second save adds a sheet to the workbook made by the first; both sheets are read back
    // below, so the earlier one has to keep its rows.
    ASSERT_TRUE(save(rst, "book.xlsx", "Sheet=Later"));
    for (const char* sheet : {"Orders", "Later"}) {
        SCOPED_TRACE(sheet);
        auto back = desktop_->execute("select * from [Excel 8.0;DATABASE=" + path("book.xlsx") + ";].[" + sheet + "$]");
        back->setSort("id");
        auto expected = everyTypeRecordset({.binary = false});
        expectSameRows(*expected, *back, zelk::test_support::Keeps::WorkbookCells);
    }
    // A sheet name the workbook has (in any case), or a file that is no workbook: refused,
    // the file as it was.
    const std::string twoSheets = fileContents(path("book.xlsx"));
    std::ofstream(path("mine.xlsx")) << "mine";
    // The first pair differs from the existing sheet Orders only in case. The second names a file
    // whose content is plain text despite its .xlsx name.
    for (const auto& [file, sheet] :
         std::vector<std::pair<std::string, std::string>>{{"book.xlsx", "Sheet=orders"}, {"mine.xlsx", "Sheet=S"}}) {
        SCOPED_TRACE(file);
        const std::string before = fileContents(path(file));
        EXPECT_FALSE(save(rst, file, sheet));
        EXPECT_EQ(fileContents(path(file)), before);
    }
    EXPECT_EQ(fileContents(path("book.xlsx")), twoSheets);
    // Exactly the two files remain, so a refused save leaves no temporary copy beside them.
    EXPECT_EQ(folderEntries(folder_), (std::vector<std::string>{"book.xlsx", "mine.xlsx"}));
}

}  // namespace
