// The options of an export: the file's kind from its name and the Supplement's key=value
// items.

#include "export/export_options.h"

#include <gtest/gtest.h>

namespace {

// Dots in the folder part do not count. The kind is lower-cased and trimmed, and a name without a
// dot is its own kind: README gives readme.
TEST(ExportOptions, FileKindIsTheTextAfterTheNamesFirstDot) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/tmp/out.TXT", "txt"},         {"out.tar.txt", "tar.txt"}, {"/home/u/.local/share/out.xml", "xml"},
        {"/tmp/my.data/out.htm", "htm"}, {"/tmp/README", "readme"},  {"book. xls ", "xls"},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(zelk::ExportFileKind(name), kind) << name;
}

TEST(ExportOptions, SupplementOptionValues) {
    struct Case {
        std::string supplement;
        std::string key;
        std::string value;
    };
    // Keys match without regard to case, and blanks around "=" are allowed. A value ends at a
    // comma or a blank.
    const std::vector<Case> cases = {
        {"Sheet=Orders,x=1", "Sheet", "Orders"},
        {"x=1 sheet = Orders", "SHEET", "Orders"},
        {"x=1, Sheet=Orders", "Sheet", "Orders"},
        {"WorkSheet=Orders", "Sheet", ""},     // a whole word only
        {"Sheet Orders", "Sheet", ""},         // no "="
        {"Sheet=,x=1", "Sheet", ""},           // an empty value is absent
        {"name='Sheet=Orders'", "Sheet", ""},  // inside quotes
        {"fmt=fixed", "fmt", "fixed"},
        {"FieldDelimit=;", "FieldDelimit", ";"},
        {"", "Sheet", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(zelk::GetSupplementOption(c.supplement, c.key), c.value) << c.supplement;
    // The third argument is a second key, tried when the first has no value; "table" does not
    // match inside "tableName".
    EXPECT_EQ(zelk::GetSupplementOption("tableName=T1", "table", "tableName"), "T1");
    EXPECT_EQ(zelk::GetSupplementOption("table=T0 tableName=T1", "table", "tableName"), "T0");
}

TEST(ExportOptions, DelimitersAndSheet) {
    struct Case {
        std::string supplement;
        std::string field;
        std::string record;
    };
    // Only the first character of a value counts, so "|x" gives "|"; a name such as VBCRLF stands
    // for its characters. Without an option the comma and CR LF apply.
    const std::vector<Case> cases = {
        {"", ",", "\r\n"},
        {"FieldDelimit=;; RecordDelimit=|x", ";", "|"},
        {"RecordDelimit=VBCRLF", ",", "\r\n"},
        {"FieldDelimit=\xC2\xA7", "\xC2\xA7", "\r\n"},  // one character, two bytes
        {"fldStop=; recstop=(new line)", ",", "\r\n"},  // the save dialog's keys are not options
    };
    for (const auto& c : cases) {
        const zelk::TextDelimiters delimiters = zelk::ReadTextDelimiters(c.supplement);
        EXPECT_EQ(delimiters.field, c.field) << c.supplement;
        EXPECT_EQ(delimiters.record, c.record) << c.supplement;
    }
    EXPECT_EQ(zelk::ReadSheetName(""), "TableNoName");
    // WorkSheet goes before Sheet, and the "$" at the end of a sheet name is dropped.
    EXPECT_EQ(zelk::ReadSheetName("WorkSheet=Orders$ Sheet=Other"), "Orders");
    EXPECT_EQ(zelk::ReadSheetName("Sheet=Other"), "Other");
}

}  // namespace
