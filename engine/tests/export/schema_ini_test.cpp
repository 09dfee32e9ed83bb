// The schema.ini sections that describe exported text files for the text driver.

#include "export/schema_ini.h"

#include "ado/recordset.h"
#include "test_services.h"

#include <gtest/gtest.h>

namespace {

// Checks the schema.ini text built from a recordset's fields, the Jet type name chosen for an ADO
// type, and the writing of a section to disk. The recordsets are opened without rows, so every
// expected line follows from the field definitions and the arguments. Sections are compared as
// whole lists, which makes the order of their lines part of the check.
std::shared_ptr<ado::Recordset> idAndName() {
    auto rs = ado::Recordset::create();
    rs->fields().append("id", ado::adInteger, 4);
    rs->fields().append("name", ado::adVarWChar, 50);
    rs->open();
    return rs;
}

TEST(SchemaIni, DelimitedAndFixedSections) {
    auto rs = idAndName();
    // The section is named after the last part of the path. With no widths given, each column
    // takes its field's defined size, 4 and 50.
    EXPECT_EQ(zelk::SchemaIniSection(*rs, "/out/data.txt", false, {}),
              (std::vector<std::string>{"[data.txt]", "ColNameHeader = True", "CharacterSet = 65001",
                                        "Format = CSVDelimited", "Col1=id LONG Width 4", "Col2=name CHAR Width 50"}));
    // The widths passed in replace the defined sizes: 6 instead of 4, 20 instead of 50.
    EXPECT_EQ(
        zelk::SchemaIniSection(*rs, "data.txt", true, {6, 20}),
        (std::vector<std::string>{"[data.txt]", "ColNameHeader = False", "Format = FixedLength", "MaxScanRows = 5",
                                  "CharacterSet = 65001", "Col1=id LONG Width 6", "Col2=name CHAR Width 20"}));
}

TEST(SchemaIni, JetTypeByFieldType) {
    struct Case {
        ado::DataType type;
        std::uint8_t precision;
        std::uint8_t scale;
        std::string jet;
    };
    // Precision decides for adNumeric: 18 gives FLOAT, 0 gives CHAR. An adDecimal of precision 0
    // is LONG even with scale 9.
    const std::vector<Case> cases = {
        {ado::adSmallInt, 0, 0, "INTEGER"},
        {ado::adBoolean, 0, 0, "INTEGER"},
        {ado::adUnsignedSmallInt, 0, 0, "INTEGER"},
        {ado::adInteger, 0, 0, "LONG"},
        {ado::adUnsignedInt, 0, 0, "LONG"},
        {ado::adDBTimeStamp, 0, 0, "DATETIME"},
        {ado::adDate, 0, 0, "DATETIME"},
        {ado::adDouble, 0, 0, "FLOAT"},
        {ado::adSingle, 0, 0, "FLOAT"},
        {ado::adNumeric, 18, 12, "FLOAT"},
        {ado::adNumeric, 0, 12, "CHAR"},
        {ado::adDecimal, 0, 9, "LONG"},
        {ado::adLongVarWChar, 0, 0, "LONGCHAR"},
        {ado::adLongVarBinary, 0, 0, "LONGCHAR"},
        {ado::adBigInt, 0, 0, "CHAR"},
        {ado::adVarWChar, 0, 0, "CHAR"},
        // Hexadecimal digits are text, not Jet's one-byte numbers.
        {ado::adVarBinary, 0, 0, "CHAR"},
        {ado::adBinary, 0, 0, "CHAR"},
    };
    for (const auto& c : cases) {
        auto rs = ado::Recordset::create();
        auto& field = rs->fields().append("f", c.type);
        field.setPrecision(c.precision);
        field.setNumericScale(c.scale);
        rs->open();
        // The cast makes the message show the precision as a number; a std::uint8_t would print as
        // a character.
        EXPECT_EQ(zelk::JetTypeName(rs->fields().item(std::size_t{0})), c.jet) << c.type << " " << int(c.precision);
    }
}

TEST(SchemaIni, MergeMakesAMissingFile) {
    const std::string ini = tarnwick::testing::makeTempFolder("schema-ini") + "/schema.ini";
    zelk::MergeSchemaIni(ini, {"[a.txt]", "Format = CSVDelimited"});
    EXPECT_EQ(tarnwick::testing::fileContents(ini), "[a.txt]\r\nFormat = CSVDelimited\r\n");
}

}  // namespace
