/*
 * Checks the choice of a target column type against small handmade type lists, where a single row
 * decides the outcome. The tests build lists with row and ask through choose, which wraps the
 * arguments in a SourceColumn and returns the type text ready for a create table statement. Lists
 * are varied to force each fallback: a missing type leads to a wider number, to text or to a long
 * type, and at the end to an error. The last test calls the counting and naming helpers directly,
 * without the choice around them.
 */
#include "types/target_type_choice.h"
#include "types/ado_type_table.h"
#include "zelk/engine_errors.h"

#include "raised_error.h"

#include <gtest/gtest.h>

using namespace zelk;
namespace t = zelk::ado_type;

namespace {

// The defaults describe an ordinary type: no creation parameters, not long, not fixed and not
// auto-unique.
ProviderType row(std::string name, std::int32_t dataType, std::int64_t size, std::string params = "",
                 bool isLong = false, bool fixed = false, bool autoUnique = false) {
    return ProviderType{std::move(name), dataType, size, std::move(params), isLong, fixed, autoUnique};
}

// The column is a local copy, so changes that ChooseTargetType makes to it are lost here; a test
// that needs to see them calls it directly.
std::string choose(const ProviderTypeList& types, std::int16_t type, std::int32_t size = 0, std::int32_t scale = 0,
                   std::int32_t precision = 0, std::int32_t attributes = 0) {
    SourceColumn column{type, size, scale, precision, attributes};
    return ChooseTargetType(types, column);
}

}  // namespace

TEST(ChooseTargetTypeTest, Numbers) {
    // COUNTER stands first and equals INTEGER in type and size, so only its auto-unique flag can
    // keep it from being chosen for a plain integer.
    const ProviderTypeList types = {
        row("COUNTER", t::kInteger, 10, "", false, true, true),
        row("INTEGER", t::kInteger, 10, "", false, true),
        row("TINYINT", t::kTinyInt, 3, "", false, true),
        row("NUMERIC", t::kNumeric, 38, "precision,scale", false, true),
    };
    EXPECT_EQ(choose(types, t::kInteger), "INTEGER");
    EXPECT_EQ(choose(types, t::kBoolean), "TINYINT");
    // A scale of 255 is not taken over: a double becomes 15 digits with 4 decimals. A usable scale
    // such as 3 is kept, and a single with scale 99 gets 7 digits with 2 decimals.
    EXPECT_EQ(choose(types, t::kDouble, 8, 255), "NUMERIC(15, 4)");
    EXPECT_EQ(choose(types, t::kDouble, 8, 3), "NUMERIC(15, 3)");
    EXPECT_EQ(choose(types, t::kSingle, 4, 99), "NUMERIC(7, 2)");
    // No bigint type is listed, so the whole number goes to the decimal type with its 19 digits
    // and no decimals.
    EXPECT_EQ(choose(types, t::kBigInt, 8, 0, 19), "NUMERIC(19, 0)");
    // With this list the first number is the column's size, 12, and not its precision of 28.
    EXPECT_EQ(choose(types, t::kNumeric, 12, 2, 28), "NUMERIC(12, 2)");
    EXPECT_EQ(choose(types, t::kDecimal, 12, 2, 28), "NUMERIC(12, 2)");
}

TEST(ChooseTargetTypeTest, DecimalsAmongSeveralRowsAndNarrowing) {
    const ProviderTypeList several = {
        row("decimal", t::kNumeric, 65, "(M,D)"),
        row("numeric", t::kNumeric, 65, "precision,scale"),
        row("INT", t::kInteger, 10),
    };
    // Both rows have the same type number and size; the one whose parameters read precision,scale
    // wins although it is listed second. Here the column's precision of 28 is written, not its
    // size of 19.
    EXPECT_EQ(choose(several, t::kNumeric, 19, 2, 28), "numeric(28,2)");

    const ProviderTypeList noDecimals = {row("SMALLINT", t::kSmallInt, 5),
                                         row("REAL", t::kSingle, 7),
                                         row("FLOAT", t::kDouble, 15),
                                         row("INT", t::kInteger, 10),
                                         row("CHAR", t::kChar, 255, "max length", false, true),
                                         row("VARCHAR", t::kChar, 255, "max length")};
    // Without a decimal type the digits and the scale decide. Four whole digits fit SMALLINT and
    // nine need INT; 12 digits with decimals go to FLOAT, which lists 15.
    EXPECT_EQ(choose(noDecimals, t::kNumeric, 19, 0, 4), "SMALLINT");
    EXPECT_EQ(choose(noDecimals, t::kNumeric, 19, 0, 9), "INT");
    EXPECT_EQ(choose(noDecimals, t::kNumeric, 19, 2, 12), "FLOAT");
    // 28 digits exceed the 15 of FLOAT, so the number is kept as text: size 19 plus one gives
    // VARCHAR(20). The fixed CHAR is passed over although it is as long.
    EXPECT_EQ(choose(noDecimals, t::kNumeric, 19, 2, 28), "VARCHAR(20)");
    // Narrowed to a type the target lacks: the wider whole types are tried.
    const ProviderTypeList intOnly = {row("INT", t::kInteger, 10)};
    EXPECT_EQ(choose(intOnly, t::kDecimal, 19, 0, 2), "INT");
}

TEST(ChooseTargetTypeTest, CurrencyDatesTimesAndGuids) {
    const ProviderTypeList types = {
        row("DECIMAL", t::kDecimal, 28, "precision,scale"),
        row("DATE", t::kDBDate, 10),
        row("TIMESTAMP", t::kDBTimeStamp, 19),
        row("DATETIME", t::kDBTimeStamp, 23),
        row("TIME", t::kDBTime, 8),
        row("CHAR", t::kChar, 255, "max length", false, true),
        row("VARCHAR", t::kChar, 255, "max length"),
    };
    // A currency column gets 20 digits and 2 decimals, whatever scale and precision it reports;
    // both are zero here.
    EXPECT_EQ(choose(types, t::kCurrency, 8), "DECIMAL(20,2)");
    // Two rows hold timestamps; DATETIME with size 23 is taken over TIMESTAMP with 19, though it
    // is listed later.
    EXPECT_EQ(choose(types, t::kDBTimeStamp, 16), "DATETIME");
    // This ADO date type can carry a time of day as well, so it goes to DATETIME even though a
    // DATE row is present.
    EXPECT_EQ(choose(types, t::kDate, 8), "DATETIME");
    EXPECT_EQ(choose(types, t::kDBTime, 6), "TIME");

    const ProviderTypeList textsOnly = {row("VARCHAR", t::kChar, 255, "max length"), row("TIME", t::kDBTime, 8)};
    // The column is kept in a variable because the call changes it: when a time falls back to
    // text, its type and size are rewritten to describe the text column, char of 9, in step with
    // VARCHAR(9).
    SourceColumn time{t::kDBTime, 6, 0, 0, 0};
    EXPECT_EQ(ChooseTargetType({row("VARCHAR", t::kChar, 255, "max length")}, time), "VARCHAR(9)");
    EXPECT_EQ(time.adoType, t::kChar);
    EXPECT_EQ(time.size, 9);
    // A date never lands in a time column: it would lose the date.
    EXPECT_EQ(choose(textsOnly, t::kDBDate, 6), "VARCHAR(23)");
    // Texts that replace other types have widths of their own: a guid of size 16 needs 38
    // characters and a currency of size 8 needs 21.
    EXPECT_EQ(choose(textsOnly, t::kGuid, 16), "VARCHAR(38)");
    EXPECT_EQ(choose(textsOnly, t::kCurrency, 8), "VARCHAR(21)");
}

TEST(ChooseTargetTypeTest, CharactersAndBinaries) {
    // The character types end at 255 and VARBINARY at 8000, so a text of 300 fits no ordinary
    // character type but would fit a binary one.
    const ProviderTypeList types = {
        row("CHAR", t::kChar, 255, "max length", false, true), row("VARCHAR", t::kChar, 255, "max length"),
        row("TEXT", t::kChar, 2147483647, "", true),           row("VARBINARY", t::kBinary, 8000, "max length"),
        row("IMAGE", t::kBinary, 2147483647, "", true),
    };
    EXPECT_EQ(choose(types, t::kVarChar, 50), "VARCHAR(50)");
    // The fixed attribute is what selects CHAR; without it the same row list gives VARCHAR.
    EXPECT_EQ(choose(types, t::kChar, 10, 0, 0, kAdFldFixed), "CHAR(10)");
    // No wide character type is listed, so the wide text takes the narrow one with its length
    // unchanged.
    EXPECT_EQ(choose(types, t::kVarWChar, 40), "VARCHAR(40)");
    EXPECT_EQ(choose(types, t::kLongVarChar, 2147483647, 0, 0, kAdFldLong), "TEXT");
    // Texts too long for every character type go to the long text type, not to a binary one;
    // without a long text type the binary one serves.
    EXPECT_EQ(choose(types, t::kVarChar, 300), "TEXT");
    const ProviderTypeList noLongText = {row("VARCHAR", t::kChar, 255, "max length"),
                                         row("VARBINARY", t::kBinary, 8000, "max length")};
    EXPECT_EQ(choose(noLongText, t::kVarChar, 300), "VARBINARY(300)");
    EXPECT_EQ(choose(types, t::kVarBinary, 16), "VARBINARY(16)");
    EXPECT_EQ(choose(types, t::kLongVarBinary, 2147483647, 0, 0, kAdFldLong), "IMAGE");

    const ProviderTypeList oneLong = {row("TEXT", t::kChar, 2147483647, "", true)};
    EXPECT_EQ(choose(oneLong, t::kLongVarChar, 2147483647, 0, 0, kAdFldLong), "TEXT");
    // A single long type serves even a binary of 10 bytes when nothing else is listed.
    EXPECT_EQ(choose(oneLong, t::kVarBinary, 10), "TEXT");
}

TEST(ChooseTargetTypeTest, LongTypesWithSizesAndPreferences) {
    // LONG VARCHAR and LONG RAW stand beside CLOB and BLOB with the same sizes, so the results
    // show which long type is preferred when several match.
    const ProviderTypeList types = {
        row("LONG VARCHAR", t::kChar, 2147483647, "max length", true),
        row("CLOB", t::kChar, 2147483647, "length", true),
        row("BLOB", t::kBinary, 2147483647, "length", true),
        row("LONG RAW", t::kBinary, 2147483647, "", true),
    };
    // The length is capped at 1000000000, and a size of zero gets that same length; a smaller size
    // such as 5000 is written as it is.
    EXPECT_EQ(choose(types, t::kLongVarChar, 2147483647, 0, 0, kAdFldLong), "CLOB(1000000000)");
    EXPECT_EQ(choose(types, t::kLongVarChar, 5000, 0, 0, kAdFldLong), "CLOB(5000)");
    EXPECT_EQ(choose(types, t::kLongVarBinary, 0, 0, 0, kAdFldLong), "BLOB(1000000000)");
}

TEST(ChooseTargetTypeTest, Failures) {
    const ProviderTypeList noLong = {row("VARCHAR", t::kChar, 255, "max length")};
    // Returns the error's description so that each case compares one text; the number is checked
    // here because it is the same for all of them.
    auto failure = [](const ProviderTypeList& types, std::int16_t type, std::int32_t size, std::int32_t attributes) {
        try {
            choose(types, type, size, 0, 0, attributes);
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), EngineErrorNumber(43));
            return error.description();
        }
        // A choice that succeeds ends up here, and the comparison then fails with a readable text.
        return std::string("no error");
    };
    EXPECT_EQ(failure(noLong, t::kLongVarChar, 2147483647, kAdFldLong), "destination does not support long var");
    EXPECT_EQ(failure(noLong, t::kVarChar, 300, 0), "destination does not support long var");
    // The same long column with size 300 instead of 2147483647 ends in another message, so the
    // size as well as the long flag decides which failure is reported.
    EXPECT_EQ(failure(noLong, t::kLongVarChar, 300, kAdFldLong), "cannot find proper conversion");
    // Two long types are listed, but their type number is neither the character nor the binary
    // one, so neither can be picked.
    const ProviderTypeList otherLongs = {row("XML", 141, 2147483647, "", true), row("JSON", 141, 2147483647, "", true)};
    EXPECT_EQ(failure(otherLongs, t::kLongVarChar, 2147483647, kAdFldLong), "can't find proper longVar type.");
    // An empty type list raises 3021, the number ADO uses when there is no current record.
    EXPECT_EQ(raisedErrorNumber([] { choose({}, 8); }), 3021);
}

TEST(CountProviderTypesTest, SmallestFittingPrefersOneWithParameters) {
    // ODD has neither size nor parameters, as a driver may report, and must not count as fitting
    // any length.
    const ProviderTypeList types = {
        row("VARCHAR2", t::kChar, 4000, "max length"),
        row("NAME", t::kChar, 64, ""),
        row("VARCHAR", t::kChar, 255, "max length"),
        row("CHAR", t::kChar, 255, "max length", false, true),
        ProviderType{"ODD", t::kChar, std::nullopt, std::nullopt, false, false, false},
    };
    std::string name;
    // VARCHAR2, NAME and VARCHAR fit 50 characters; the fixed CHAR and the sizeless ODD are left
    // out. NAME is the smallest at 64 but takes no length, so VARCHAR with 255 is returned.
    EXPECT_EQ(CountProviderTypes(name, types, t::kChar, false, false, 50), 3u);
    EXPECT_EQ(name, "VARCHAR");
    EXPECT_EQ(CountProviderTypes(name, types, t::kChar, false, false, 300), 1u);
    EXPECT_EQ(name, "VARCHAR2");
    // With no match the name is cleared, so the VARCHAR2 of the call before does not linger.
    EXPECT_EQ(CountProviderTypes(name, types, t::kChar, false, true, 300), 0u);
    EXPECT_EQ(name, "");
    // A type without parameters keeps its bare name, while a parenthesis already in a name is
    // replaced by the wanted length, not followed by a second one.
    EXPECT_EQ(TypeNameWithSize(types, "NAME", 20), "NAME");
    EXPECT_EQ(TypeNameWithSize({row("NVARCHAR(x)", t::kWChar, 10, "max")}, "NVARCHAR(x)", 7), "NVARCHAR(7)");
}
