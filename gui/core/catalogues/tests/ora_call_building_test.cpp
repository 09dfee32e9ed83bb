// The rules and builders of an Oracle procedure call, on argument lists read from a scripted
// data dictionary.

#include "core/catalogues/ora_call_building.h"
#include "core/catalogues/ora_dictionary.h"

#include "ora_fixture.h"

#include "ado/command.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_date.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using testing::ArgumentRow;

// Compared whole, CR LF pairs included, in each case below whose kind is TOO COMPLICATED.
constexpr const char* kRecordsetMessage =
    "Tarnwick supports parameters of recordset type, provided\r\n1. only one parameter is of recordset type;\r\n"
    "2. it is an output parameter;\r\n3. it is the last one in the parameter list.";
// Goes with an empty kind rather than TOO COMPLICATED. The blank before the second line break is
// part of the expected text.
constexpr const char* kBooleanMessage =
    "Tarnwick does not support parameters of PL/SQL Boolean type.\r\nHowever, you can still use this tool "
    "indirectly through a wrapper \r\nprocedure, which takes parameters of regular data types, does type\r\n"
    "conversion and then calls the target procedure.";

// Member order matters here: scripted must exist before source can refer into it, and ORCL must be
// added before con is opened under that name.
class OraCallTest : public ::testing::Test {
protected:
    // The argument list of procedure P as GetArgumentList reads it.
    std::shared_ptr<ado::Recordset> arguments(const std::vector<ArgumentRow>& rows) {
        // The rows are filed under the text that ArgumentListQuery builds, so GetArgumentList has
        // to send the same text to get them. A test may call this repeatedly; each call scripts
        // the same query again and expects its own rows back.
        source.answerRows(ArgumentListQuery("SALES", "P", ""), testing::argumentRows(rows));
        return GetArgumentList(*con, "SALES", "P", "");
    }

    ado::testing::ScriptedConnections scripted;
    ado::testing::ScriptedDataSource& source = scripted.add("ORCL");
    std::shared_ptr<ado::Connection> con = testing::openScripted("ORCL");
    ado::Command cmd;
};

TEST(OraRulesTest, RecordsetKindsOfArgumentLists) {
    // A REF CURSOR passes only once and in last place, while PL/SQL TABLE arguments pass as one
    // unbroken run at the end. A Boolean overrides both rules: with a REF CURSOR before it, the
    // list gets the Boolean message and an empty kind.
    const struct {
        std::vector<std::string> types;
        const char* kind;
        const char* message;
    } cases[] = {
        {{"VARCHAR2", "NUMBER"}, "NO RECORDSET", ""},
        {{"NUMBER", "REF CURSOR"}, "REF CURSOR", ""},
        {{"REF CURSOR", "NUMBER"}, "TOO COMPLICATED", kRecordsetMessage},
        {{"REF CURSOR", "REF CURSOR"}, "TOO COMPLICATED", kRecordsetMessage},
        {{"PL/SQL RECORD"}, "TOO COMPLICATED", kRecordsetMessage},
        {{"NUMBER", "PL/SQL TABLE", "PL/SQL TABLE"}, "PL/SQL TABLE", ""},
        {{"PL/SQL TABLE"}, "PL/SQL TABLE", ""},
        {{"PL/SQL TABLE", "NUMBER", "PL/SQL TABLE"}, "TOO COMPLICATED", kRecordsetMessage},
        {{"PL/SQL TABLE", "REF CURSOR"}, "TOO COMPLICATED", kRecordsetMessage},
        {{"REF CURSOR", "PL/SQL BOOLEAN"}, "", kBooleanMessage},
        {{}, "NO RECORDSET", ""},
    };
    for (const auto& c : cases) {
        // Starts filled, so the cases that expect an empty message show that the function clears
        // it.
        std::string message = "left over";
        EXPECT_EQ(CheckRecordsetParams(c.types, message), c.kind) << ::testing::PrintToString(c.types);
        EXPECT_EQ(message, c.message) << ::testing::PrintToString(c.types);
    }
}

TEST(OraRulesTest, TypeNamesMapExactlyAndNumbersKeepTheirFractions) {
    // The shaped flag matters for NUMBER: with it the type is adNumeric, without it adDouble,
    // which still holds a fraction. Names compare by exact case, and a name outside the known set
    // gives adEmpty, as the recordset types do.
    const struct {
        const char* name;
        bool shaped;
        ado::DataType type;
    } cases[] = {
        {"VARCHAR2", false, ado::adVarChar},
        {"DATE", false, ado::adDate},
        {"NUMBER", true, ado::adNumeric},
        {"NUMBER", false, ado::adDouble},
        {"REF CURSOR", false, ado::adEmpty},
        {"PL/SQL RECORD", false, ado::adEmpty},
        {"PL/SQL TABLE", false, ado::adEmpty},
        {"PL/SQL BOOLEAN", false, ado::adVarChar},
        {"FLOAT", false, ado::adEmpty},
        {"CHAR", false, ado::adEmpty},
        {"", false, ado::adEmpty},
        {"varchar2", false, ado::adEmpty},
    };
    for (const auto& c : cases) EXPECT_EQ(OraTypeToAdoType(c.name, c.shaped), c.type) << c.name;
    for (const char* type : {"REF CURSOR", "PL/SQL RECORD", "PL/SQL TABLE"}) EXPECT_TRUE(IsRecordsetType(type));
    // PL/SQL BOOLEAN maps to adVarChar above and does not count as a recordset type.
    for (const char* type : {"PL/SQL BOOLEAN", "ref cursor", "NUMBER"}) EXPECT_FALSE(IsRecordsetType(type));
}

TEST(OraRulesTest, ValuesAreFoundInTheirOwnKind) {
    using automation::Variant;
    const std::vector<Variant> actions{Variant("Columns"),    Variant("Index"),        Variant("PrimaryKey"),
                                       Variant("ForeignKey"), Variant("Select Query"), Variant("Data")};
    EXPECT_TRUE(ValueInArray(Variant("Data"), actions));
    EXPECT_FALSE(ValueInArray(Variant("data"), actions));
    // The text x stands first, so a search for a number has to pass over text that is no number
    // without failing.
    const std::vector<Variant> numbers{Variant("x"), Variant(2.0), Variant("7"), Variant::date(45000.5)};
    EXPECT_TRUE(ValueInArray(Variant(std::int16_t{2}), numbers));
    // The only 7 in the list is text, so a number also matches text that reads as the same number.
    EXPECT_TRUE(ValueInArray(Variant(std::int32_t{7}), numbers));
    EXPECT_TRUE(ValueInArray(Variant(7.0), numbers));
    // Nothing is rounded: 2.5 does not match the 2.0 in the list.
    EXPECT_FALSE(ValueInArray(Variant(2.5), numbers));
    EXPECT_TRUE(ValueInArray(Variant::date(45000.5), numbers));
    // Dates compare with their time of day: 45000.5 is noon, and midnight of the same day is not
    // found.
    EXPECT_FALSE(ValueInArray(Variant::date(45000.0), numbers));
    // A Boolean is not found even in a list that holds the same Boolean, and a Currency of 2 is
    // not found beside the Double 2.0.
    EXPECT_FALSE(ValueInArray(Variant(true), {Variant(true)}));
    EXPECT_FALSE(ValueInArray(Variant(automation::Currency::fromDouble(2)), numbers));
}

TEST_F(OraCallTest, PlsqlTableRunsBecomeOneResultsetItemBesideTheMarkers) {
    // Receives the 1-based places of the arguments that got a question mark. For X, A, Y the table
    // A goes into the resultset item, which leaves 1 and 3.
    std::vector<std::size_t> positions;
    // A stands between two plain arguments, an order the builder accepts because it does not apply
    // the trailing-run rule of CheckRecordsetParams.
    auto mixed = arguments({{"X", "NUMBER", "IN"}, {"A", "PL/SQL TABLE", "OUT"}, {"Y", "VARCHAR2", "IN"}});
    EXPECT_EQ(BuildCallWithResultset("P", *mixed, positions), "{call P(?,{resultset 1000,A},?)}");
    EXPECT_EQ(positions, (std::vector<std::size_t>{1, 3}));

    // Emptied first, so the check for no positions below does not rest on the builder dropping
    // what the first call left.
    positions.clear();
    auto tables = arguments({{"A", "PL/SQL TABLE", "OUT"}, {"B", "PL/SQL TABLE", "OUT"}});
    EXPECT_EQ(BuildCallWithResultset("PKG.P", *tables, positions), "{call PKG.P({resultset 1000,A,B})}");
    EXPECT_TRUE(positions.empty());
    auto none = arguments({});
    EXPECT_EQ(BuildCallWithResultset("P", *none, positions), "{call P()}");

    // only the marked arguments become parameters
    bool hasOutput = false;
    OraInputValues values;
    // Set in lower case and found for the argument Y, so names match without regard to case.
    values.set("y", "why");
    // The list was already walked to build the call text, so it must be readable from its first
    // row again for places 1 and 3 to mean X and Y.
    AddCallParameters(cmd, *mixed, hasOutput, values, {1, 3});
    ASSERT_EQ(cmd.parameters().count(), 2u);
    EXPECT_EQ(cmd.parameters()[0].name(), "X");
    EXPECT_EQ(cmd.parameters()[1].value(), automation::Variant("why"));
    // A is an OUT argument, but it has no marker and so does not raise the output flag.
    EXPECT_FALSE(hasOutput);
}

TEST_F(OraCallTest, ParametersTakeTheirDirectionsSizesAndValues) {
    // The first row has no name, as a function's result has none, and becomes the return value.
    // The last has an IN_OUT text that names no direction; it is still added, with adParamUnknown.
    auto rows = arguments({{std::nullopt, "NUMBER", "OUT"},
                           {"SHORT", "VARCHAR2", "IN"},
                           {"LONGER", "VARCHAR2", "IN"},
                           {"OUTTEXT", "VARCHAR2", "OUT"},
                           {"BOTH", "VARCHAR2", "IN/OUT"},
                           {"AMOUNT", "NUMBER", "IN", 10, 2},
                           {"WHEN", "DATE", "IN"},
                           {"EMPTYDATE", "DATE", "IN"},
                           {"ODD", "NUMBER", "SOMETHING"}});
    OraInputValues values;
    values.set("short", std::string(80, 'a'));
    values.set("LONGER", std::string(81, 'b'));
    values.set("BOTH", "in");
    values.set("AMOUNT", "12.75");
    values.set("WHEN", "2024-03-01 10:30:00");
    // Starts with the opposite of the expected answer, so the check shows that AddProcParameters
    // sets it.
    bool hasResultSet = true;
    bool hasOutput = false;
    AddProcParameters(cmd, *rows, hasResultSet, hasOutput, values);
    EXPECT_FALSE(hasResultSet);
    EXPECT_TRUE(hasOutput);
    // An input text is sized by its own length, 80 and 81 here. A text that can come back gets
    // 32767 whatever was typed: BOTH holds only two characters and still has the full size.
    const struct {
        const char* name;
        ado::ParameterDirection direction;
        ado::DataType type;
        std::int32_t size;
    } expected[] = {
        {"", ado::adParamReturnValue, ado::adDouble, 0},
        {"SHORT", ado::adParamInput, ado::adVarChar, 80},
        {"LONGER", ado::adParamInput, ado::adVarChar, 81},
        {"OUTTEXT", ado::adParamOutput, ado::adVarChar, 32767},
        {"BOTH", ado::adParamInputOutput, ado::adVarChar, 32767},
        {"AMOUNT", ado::adParamInput, ado::adNumeric, 0},
        {"WHEN", ado::adParamInput, ado::adDate, 0},
        {"EMPTYDATE", ado::adParamInput, ado::adDate, 0},
        {"ODD", ado::adParamUnknown, ado::adDouble, 0},
    };
    // Stops the test on a wrong count, since the loop indexes the parameters by the table's
    // length.
    ASSERT_EQ(cmd.parameters().count(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ado::Parameter& parameter = cmd.parameters()[i];
        EXPECT_EQ(parameter.name(), expected[i].name) << i;
        EXPECT_EQ(parameter.direction(), expected[i].direction) << i;
        EXPECT_EQ(parameter.type(), expected[i].type) << i;
        EXPECT_EQ(parameter.size(), expected[i].size) << i;
    }
    EXPECT_EQ(cmd.parameters()["AMOUNT"].precision(), 10);
    EXPECT_EQ(cmd.parameters()["AMOUNT"].numericScale(), 2);
    // The typed text is passed on as text even for a numeric parameter; of the inputs here, only a
    // filled-in DATE is converted.
    EXPECT_EQ(cmd.parameters()["AMOUNT"].value(), automation::Variant("12.75"));
    EXPECT_EQ(cmd.parameters()["BOTH"].value(), automation::Variant("in"));
    EXPECT_TRUE(cmd.parameters()["OUTTEXT"].value().isEmpty());
    EXPECT_EQ(cmd.parameters()["WHEN"].value(),
              automation::Variant::date(automation::DateSerial(2024, 3, 1) + automation::TimeSerial(10, 30, 0)));
    // an input without a typed text goes as the empty text, whatever its type
    EXPECT_EQ(cmd.parameters()["EMPTYDATE"].value(), automation::Variant(""));
}

TEST_F(OraCallTest, ATrailingRecordsetArgumentIsTheResultAndNoParameter) {
    bool hasResultSet = false;
    bool hasOutput = false;
    auto cursor = arguments({{"ID", "NUMBER", "IN"}, {"C", "REF CURSOR", "OUT"}});
    AddProcParameters(cmd, *cursor, hasResultSet, hasOutput, {});
    EXPECT_TRUE(hasResultSet);
    ASSERT_EQ(cmd.parameters().count(), 1u);
    EXPECT_EQ(cmd.parameters()[0].name(), "ID");
    // The cursor is an OUT argument, but it is taken as the result and does not count as an output
    // parameter.
    EXPECT_FALSE(hasOutput);

    // A fresh command, because cmd already holds ID from the first call.
    ado::Command alone;
    auto onlyCursor = arguments({{"C", "REF CURSOR", "OUT"}});
    AddProcParameters(alone, *onlyCursor, hasResultSet, hasOutput, {});
    EXPECT_TRUE(hasResultSet);
    EXPECT_EQ(alone.parameters().count(), 0u);
}

TEST_F(OraCallTest, ADateThatDoesNotReadAsADateIsAnError) {
    bool hasOutput = false;
    // Unlike a missing text, which goes through as empty, a text that cannot be converted stops
    // the call before it could reach the server.
    EXPECT_THROW(AddOraParameter(cmd, "WHEN", "DATE", "IN", "the first of May", hasOutput), automation::EngineError);
}

}  // namespace
}  // namespace tarnwick
