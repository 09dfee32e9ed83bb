/*
 * Treats delimited and fixed-width text files as tables, through references that
 * jet::resolveStatement turns into SQL for an in-memory database. A test writes its data file,
 * often with a schema.ini describing it, into a temporary folder, runs a statement and compares
 * the rows read or the exact bytes left in the file. Malformed input is covered by a list of cases
 * that each name a part of the expected error.
 */
#include <gtest/gtest.h>

#include "file_fixture.h"
#include "jet/error.h"
#include "jet/statement_resolver.h"
#include "sqlite_fixture.h"

namespace {

using jet::testing::rowsOf;

class TextTableTest : public ::testing::Test {
protected:
    // Callers write the dot of the file name as #, so orders#TXT means orders.txt, and letter case
    // does not matter. The fixed form adds FMT=Fixed, which needs a matching section in
    // schema.ini.
    std::string ref(const std::string& file, bool fixed = false) const {
        return fixed ? "[Text;FMT=Fixed;DATABASE=" + folder.str() + ";].[" + file + "]"
                     : "[Text;DATABASE=" + folder.str() + "].[" + file + "]";
    }

    // The resolved object stays alive until the rows have been read and is released on return.
    std::string query(const std::string& statement) {
        auto resolved = jet::resolveStatement(db.get(), statement);
        return rowsOf(db.get(), resolved.sql);
    }

    // For statements that write. The resolved object is gone when this returns, and the tests look
    // at the file only after that.
    void run(const std::string& statement) {
        auto resolved = jet::resolveStatement(db.get(), statement);
        jet::testing::exec(db.get(), resolved.sql);
    }

    jet::testing::TempFolder folder;
    jet::testing::SqlitePtr db = jet::testing::openDatabase();
};

// Shared by several tests, each writing only the data file it needs. Sections are picked by file
// name, so the others may describe files that do not exist.
const char* kSchemaIni =
    "[other.txt]\r\nColNameHeader = False\r\n\r\n"
    "[orders.txt]\r\nColNameHeader = True\r\nCharacterSet = 1252\r\nFormat = CSVDelimited\r\n"
    "Col1=id LONG Width 11\r\nCol2=customer CHAR Width 20\r\nCol3=amount FLOAT Width 8\r\nCol4=placed DATETIME Width "
    "19\r\n"
    "[fixed.txt]\r\nColNameHeader = False\r\nFormat = FixedLength\r\nMaxScanRows = 5\r\nCharacterSet = OEM\r\n"
    "Col1=id INTEGER Width 4\r\nCol2=code CHAR Width 6\r\n"
    "[semi.txt]\r\nColNameHeader = True\r\nFormat = Delimited(;)\r\n";

TEST_F(TextTableTest, ReadsColumnsAndTypesFromSchemaIni) {
    folder.write("schema.ini", kSchemaIni);
    folder.write(
        "orders.txt",
        "id,customer,amount,placed\r\n1,Smith,12.5,2024-01-02 10:00:00\r\n2,\"Jones, A\",7,2024-01-03\r\n3, ,,\r\n");
    // The third line splits into 3, a blank and two empty fields, and the last three all read as
    // NULL. The 7 becomes 7.0 because schema.ini declares amount as FLOAT, and the comma inside
    // quotes stays in the name.
    EXPECT_EQ(query("SELECT id, typeof(id), customer, amount, typeof(amount), placed FROM " + ref("orders#TXT") +
                    " ORDER BY id"),
              "1|integer|Smith|12.5|real|2024-01-02 10:00:00\n"
              "2|integer|Jones, A|7.0|real|2024-01-03\n"
              "3|integer|NULL|NULL|null|NULL");
}

TEST_F(TextTableTest, WithoutSectionTakesHeaderRowAndGuessesTypes) {
    // The guess looks at the whole column: 4.5 makes qty real, so the 3 reads as 3.0. Doubled
    // quotes stand for one, a line break inside quotes belongs to the value, and the blank last
    // line gives no row.
    folder.write("plain.csv", "code,qty,note\nA1,3,\"say \"\"hi\"\"\"\nB2,4.5,\"two\nlines\"\n\n");
    EXPECT_EQ(query("SELECT code, typeof(qty), qty, note FROM " + ref("PLAIN#CSV")),
              "A1|real|3.0|say \"hi\"\nB2|real|4.5|two\nlines");
}

TEST_F(TextTableTest, ReadsFixedWidthAsTheExportWritesIt) {
    folder.write("schema.ini", kSchemaIni);
    // With widths 4 and 6 the second line splits into "  22" and " defgh", and the padding is
    // dropped. It counts as a row although no line break follows it.
    folder.write("fixed.txt", "   1   abc\r\n  22 defgh");
    EXPECT_EQ(query("SELECT id + 1, code FROM " + ref("fixed#txt", true)), "2|abc\n23|defgh");
}

TEST_F(TextTableTest, ReadsOtherDelimiters) {
    folder.write("schema.ini", kSchemaIni);
    // Only the semicolon separates fields here, so x,y is a single value.
    folder.write("semi.txt", "a;b\r\n1;x,y\r\n");
    EXPECT_EQ(query("SELECT a, b FROM " + ref("semi#txt")), "1|x,y");
}

TEST_F(TextTableTest, InsertAppendsInTheFilesForm) {
    folder.write("schema.ini", kSchemaIni);
    folder.write("orders.txt", "id,customer,amount,placed\r\n1,Smith,12.5,2024-01-02\r\n");
    jet::testing::exec(db.get(),
                       "CREATE TABLE src(id, customer, amount, placed);"
                       "INSERT INTO src VALUES (2, 'Doe, J', 3.25, '2024-02-01'), (3, NULL, 4, NULL)");
    run("INSERT INTO " + ref("orders#txt") + " SELECT * FROM src ORDER BY id");
    // The line already there keeps its bytes. Only the value holding a comma is quoted, and a NULL
    // becomes an empty field.
    EXPECT_EQ(folder.read("orders.txt"),
              "id,customer,amount,placed\r\n1,Smith,12.5,2024-01-02\r\n2,\"Doe, J\",3.25,2024-02-01\r\n3,,4,\r\n");
    EXPECT_EQ(query("SELECT count(*) FROM " + ref("orders#txt")), "3");
}

TEST_F(TextTableTest, InsertIntoFixedWidthAlignsAndStartsANewLine) {
    folder.write("schema.ini", kSchemaIni);
    // The file ends without a line break, so one has to be added first or the new row would run on
    // from the old one. Values are padded on the left: 7 to four characters, xy to six.
    folder.write("fixed.txt", "   1   abc");
    run("INSERT INTO " + ref("fixed#txt", true) + " VALUES (7, 'xy')");
    EXPECT_EQ(folder.read("fixed.txt"), "   1   abc\r\n   7    xy\r\n");
}

TEST_F(TextTableTest, ValueTooWideLeavesTheFileAsItWas) {
    folder.write("schema.ini", kSchemaIni);
    folder.write("fixed.txt", "   1   abc\r\n");
    // The code column is 6 wide and toolong has 7 characters. The row that fits comes first in the
    // order, so the unchanged file shows that one bad row holds back the whole statement.
    jet::testing::exec(db.get(), "CREATE TABLE src(id, code); INSERT INTO src VALUES (2, 'ok'), (3, 'toolong')");
    EXPECT_THROW(run("INSERT INTO " + ref("fixed#txt", true) + " SELECT * FROM src ORDER BY id"), std::runtime_error);
    EXPECT_EQ(folder.read("fixed.txt"), "   1   abc\r\n");
}

TEST_F(TextTableTest, SelectIntoCreatesATextFileWithItsSchemaSection) {
    folder.write("schema.ini", kSchemaIni);
    jet::testing::exec(
        db.get(),
        "CREATE TABLE src(id INTEGER, name VARCHAR(10), amount REAL, placed DATETIME);"
        "INSERT INTO src VALUES (3, 'c, d', 1.5, '2024-01-01'), (1, 'a', NULL, NULL), (2, 'b', 2, NULL)");
    // Descending ids make TOP 2 keep rows 3 and 2. The alias becomes the header, and the value
    // with a comma is quoted.
    run("SELECT TOP 2 id, name AS [full name], amount, placed INTO " + ref("new#txt") + " FROM src ORDER BY id DESC");
    EXPECT_EQ(folder.read("new.txt"), "id,full name,amount,placed\r\n3,\"c, d\",1.5,2024-01-01\r\n2,b,2,\r\n");
    const std::string ini = folder.read("schema.ini");
    EXPECT_NE(ini.find("[orders.txt]\r\nColNameHeader = True\r\n"), std::string::npos);
    EXPECT_NE(ini.find("[semi.txt]\r\nColNameHeader = True\r\nFormat = Delimited(;)\r\n"), std::string::npos);
    // The new section is added beside the existing ones. A column name with a blank is quoted, and
    // name gets width 255 although its source column is VARCHAR(10).
    EXPECT_NE(ini.find("[new.txt]\r\nColNameHeader = True\r\nCharacterSet = 1252\r\nFormat = CSVDelimited\r\n"
                       "Col1=id LONG Width 11\r\nCol2=\"full name\" CHAR Width 255\r\nCol3=amount FLOAT Width 24\r\n"
                       "Col4=placed DATETIME Width 19\r\n"),
              std::string::npos)
        << ini;
    // Reading back goes by the new section, so the amount written as 2 returns as 2.0 from its
    // FLOAT column.
    EXPECT_EQ(query("SELECT id, typeof(id), [full name], amount FROM " + ref("new#txt") + " ORDER BY id"),
              "2|integer|b|2.0\n3|integer|c, d|1.5");
}

TEST_F(TextTableTest, SelectIntoWithAFalseConditionMakesAnEmptyTable) {
    jet::testing::exec(db.get(), "CREATE TABLE src(id INTEGER, name TEXT)");
    // The condition yields no row, yet the header must still be written from the columns of the
    // query.
    run("SELECT * INTO " + ref("empty#txt") + " FROM src WHERE 1=2");
    EXPECT_EQ(folder.read("empty.txt"), "id,name\r\n");
    EXPECT_EQ(query("SELECT count(*) FROM " + ref("empty#txt")), "0");
}

TEST_F(TextTableTest, SelectIntoAnExistingFileIsRefused) {
    folder.write("old.txt", "a\r\n1\r\n");
    jet::testing::exec(db.get(), "CREATE TABLE src(a)");
    // The name differs from the file only in case and must still count as existing. The old
    // content stays and nothing is left attached.
    EXPECT_THROW(run("SELECT a INTO " + ref("OLD#TXT") + " FROM src"), jet::Error);
    EXPECT_EQ(folder.read("old.txt"), "a\r\n1\r\n");
    EXPECT_EQ(rowsOf(db.get(), "SELECT count(*) FROM pragma_database_list"), "1");
}

TEST_F(TextTableTest, SelectIntoAFileOfAFailingStatementLeavesNoFile) {
    // The source table does not exist, so the statement fails and must not leave an empty or
    // partial file behind.
    EXPECT_THROW(run("SELECT nothing INTO " + ref("never#txt") + " FROM no_such_table"), jet::Error);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "never.txt"));
}

struct BadInput {
    const char* name;
    const char* schemaIni;  // empty: none
    const char* file;       // content of data.txt; nullptr: no file
    const char* message;    // part of the error text
};

// Every case runs as a test of its own, with a fresh folder and database.
class TextBadInputTest : public TextTableTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(TextBadInputTest, GivesAClearErrorAndLeavesNothingAttached) {
    const BadInput& c = GetParam();
    if (*c.schemaIni) folder.write("schema.ini", c.schemaIni);
    // An empty string still writes a file, of zero length, which is a different case from nullptr.
    if (c.file) folder.write("data.txt", c.file);
    // Stays empty if the query succeeds, and then the expected fragment is not found and the test
    // fails.
    std::string message;
    try {
        query("SELECT * FROM " + ref("data#txt"));
    } catch (const std::exception& e) {
        message = e.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(rowsOf(db.get(), "SELECT count(*) FROM pragma_database_list"), "1");
}

const BadInput kBadInputs[] = {
    {"MissingFile", "", nullptr, "data.txt does not exist"},
    {"UnknownFormat", "[data.txt]\nFormat = Pipes\n", "a\n1\n", "line 2: unknown Format Pipes"},
    {"ColumnWithoutType", "[data.txt]\nCol1=a\n", "1\n", "line 2: unknown type a"},
    {"UnknownType", "[data.txt]\nCol1=a Blob\n", "1\n", "unknown type Blob"},
    {"GapInColumns", "[data.txt]\nCol1=a Long\nCol3=c Long\n", "1\n", "Col2 is missing"},
    {"FixedWithoutWidth", "[data.txt]\nFormat = FixedLength\nCol1=a Long\n", "1\n", "has no Width"},
    {"BadHeaderFlag", "[data.txt]\nColNameHeader = Maybe\n", "1\n", "True or False expected"},
    {"BadScanRows", "[data.txt]\nMaxScanRows = many\n", "1\n", "a number expected"},
    {"RaggedRow", "", "a,b\n1,2\n3\n", "line 3: 1 values where the file has 2 columns"},
    {"RaggedRowBeyondScan", "[data.txt]\nMaxScanRows = 1\n", "a,b\n1,2\n3,4\n5,6,7\n", "line 4: 3 values"},
    {"UnclosedQuote", "", "a,b\n1,\"never\n", "never closed"},
    {"EmptyFile", "", "", "is empty"},
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(BadInputs, TextBadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTableTest, MissingFolderIsAClearError) {
    try {
        query("SELECT * FROM [Text;DATABASE=" + folder.str() + "/nowhere].[x#txt]");
        FAIL() << "no error";
    } catch (const jet::Error& e) {
        EXPECT_NE(std::string(e.what()).find("nowhere does not exist"), std::string::npos) << e.what();
    }
}

// No schema.ini is written, so no widths are known for the file and the fixed form must be
// refused.
TEST_F(TextTableTest, FixedReferenceNeedsAFixedSection) {
    folder.write("plain.txt", "a\n1\n");
    EXPECT_THROW(query("SELECT * FROM " + ref("plain#txt", true)), jet::Error);
}

}  // namespace
