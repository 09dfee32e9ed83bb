// The Oracle data dictionary's queries and what is made of their answers, on a scripted data
// source that answers the exact query texts.

#include "core/catalogues/ora_dictionary.h"

#include "ora_fixture.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "ui/headless_user_interface.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using automation::Variant;

// The headless interface collects the messages a user would see, so tests can tell a reported
// error from a silent empty answer. As ORCL is opened by name, it has to be added before con is
// initialised.
class OraDictionaryTest : public ::testing::Test {
protected:
    ado::testing::ScriptedConnections scripted;
    ado::testing::ScriptedDataSource& source = scripted.add("ORCL");
    std::shared_ptr<ado::Connection> con = testing::openScripted("ORCL");
    ui::HeadlessUserInterface ui;
};

TEST(OraQueryTextTest, OwnersAndNamesAreLiteralsAndPackagesSplitAtTheFirstDot) {
    const char* select =
        "SELECT ARGUMENT_NAME, POSITION, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, IN_OUT FROM ALL_ARGUMENTS "
        "WHERE ";
    // Each case gives only the text after WHERE. A.B.C splits into package A and object B.C, a
    // name without a dot asks for a null package, and quotes inside names are doubled. The two
    // blanks before AND OVERLOAD belong to the expected text.
    const struct {
        const char* owner;
        const char* name;
        const char* overload;
        std::string condition;
    } cases[] = {
        {"SALES", "PKG.PROC", "",
         "OWNER='SALES' AND PACKAGE_NAME='PKG' AND OBJECT_NAME='PROC' AND DATA_LEVEL=0 ORDER BY POSITION"},
        {"SALES", "A.B.C", "",
         "OWNER='SALES' AND PACKAGE_NAME='A' AND OBJECT_NAME='B.C' AND DATA_LEVEL=0 ORDER BY POSITION"},
        {"SALES", "PROC", "",
         "OWNER='SALES' AND PACKAGE_NAME IS NULL AND OBJECT_NAME='PROC' AND DATA_LEVEL=0 ORDER BY POSITION"},
        {"O'BRIEN", "IT'S", "",
         "OWNER='O''BRIEN' AND PACKAGE_NAME IS NULL AND OBJECT_NAME='IT''S' AND DATA_LEVEL=0 ORDER BY POSITION"},
        {"SALES", "PROC", "2",
         "OWNER='SALES' AND PACKAGE_NAME IS NULL AND OBJECT_NAME='PROC' AND DATA_LEVEL=0  AND OVERLOAD=2 ORDER BY "
         "POSITION"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArgumentListQuery(c.owner, c.name, c.overload), select + c.condition) << c.name;
    // OVERLOAD is text, so the order goes through TO_NUMBER; as plain text, 10 would come before
    // 2.
    EXPECT_EQ(OverloadListQuery("SALES", "PKG.PROC"),
              "SELECT DISTINCT OVERLOAD FROM ALL_ARGUMENTS WHERE OWNER='SALES' AND PACKAGE_NAME='PKG' AND "
              "OBJECT_NAME='PROC' AND DATA_LEVEL=0 ORDER BY TO_NUMBER(OVERLOAD)");
    // an overload number goes in as digits only
    EXPECT_THROW(ArgumentListQuery("SALES", "PROC", "1 OR 1=1"), automation::EngineError);
}

TEST_F(OraDictionaryTest, OverloadsAreOfferedOnlyForTwoOrMore) {
    const std::string query = OverloadListQuery("SALES", "PKG.PROC");
    // A procedure that is not overloaded has one row with a null OVERLOAD. It must give the same
    // empty list as no rows at all.
    for (const std::vector<Variant>& rows : {std::vector<Variant>{}, std::vector<Variant>{Variant::null()}}) {
        source.answerRows(query, testing::columnRows("OVERLOAD", ado::adVarChar, rows));
        EXPECT_TRUE(GetOverloadList(*con, "SALES", "PKG.PROC", ui).empty()) << rows.size();
    }
    source.answerRows(query,
                      testing::columnRows("OVERLOAD", ado::adVarChar, {Variant("1"), Variant("2"), Variant("10")}));
    EXPECT_EQ(GetOverloadList(*con, "SALES", "PKG.PROC", ui), (std::vector<std::string>{"1", "2", "10"}));
    // Checked before the failing query is scripted, so the one message expected below can only
    // come from that failure.
    EXPECT_TRUE(ui.messages().empty());

    // The failure is shown to the user and not thrown. The returned list is empty just as for a
    // procedure without overloads, so the message is the only difference.
    source.answerError(query, "ORA-00942: table or view does not exist");
    EXPECT_TRUE(GetOverloadList(*con, "SALES", "PKG.PROC", ui).empty());
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"ORA-00942: table or view does not exist"}));
}

// A package body of three procedures, one line a row, as ALL_SOURCE holds it.
class PackageSourceTest : public OraDictionaryTest {
protected:
    void SetUp() override {
        const char* lines[] = {"PACKAGE BODY PKG IS\n",
                               "  PROCEDURE P1(A NUMBER) IS\n",
                               "  BEGIN NULL;\n",
                               "  END P1;\n",
                               "  FUNCTION F2(B NUMBER) RETURN NUMBER IS\n",
                               "  BEGIN RETURN B;\n",
                               "  END F2;\n",
                               "  procedure\tP3 IS\n",
                               "  BEGIN NULL;\n",
                               "  END P3;\n",
                               "END PKG;\n"};
        for (const char* line : lines) body.emplace_back(line);
    }

    std::string where() const { return " FROM ALL_SOURCE WHERE NAME='PKG' AND TYPE='PACKAGE BODY'"; }
    // The name must be followed by a bracket or a blank, so P1 does not match P10. The ordering
    // sits in the inner query because ROWNUM is given out before an ORDER BY of the same level;
    // outside it, the limit keeps the first n headers by line.
    std::string headerQuery(const std::string& name, int n) const {
        return "SELECT LINE FROM (SELECT LINE" + where() + " AND (INSTR(UPPER(TEXT), '" + name +
               "(')>0 OR INSTR(UPPER(TEXT), '" + name +
               " ')>0) AND (INSTR(UPPER(TEXT), 'PROCEDUR')>0 OR INSTR(UPPER(TEXT), 'FUNCTION')>0) ORDER BY LINE) "
               "WHERE ROWNUM<=" +
               std::to_string(n);
    }
    std::string nextHeaderQuery(int start) const {
        return "SELECT LINE, TEXT" + where() + " AND LINE>" + std::to_string(start) +
               " AND ( INSTR(UPPER(TEXT), 'PROCEDUR')>0 OR INSTR(UPPER(TEXT), 'FUNCTION')>0) ORDER BY LINE";
    }
    // The last END in the range closes the procedure; taking the maximum passes over the ENDs of
    // inner blocks.
    std::string endQuery(int start, int last) const {
        return "SELECT MAX(LINE)" + where() + " AND LINE BETWEEN " + std::to_string(start) + " AND " +
               std::to_string(last) + " AND INSTR(UPPER(TEXT), 'END')>0";
    }
    std::string textQuery(int start, int end) const {
        return "SELECT TEXT" + where() + " AND LINE>=" + std::to_string(start) + " AND LINE<=" + std::to_string(end) +
               " ORDER BY LINE";
    }

    void answerLines(const std::string& query, std::vector<int> lines) {
        std::vector<Variant> values;
        for (int line : lines) values.emplace_back(std::int32_t{line});
        source.answerRows(query, testing::columnRows("LINE", ado::adNumeric, values));
    }
    void answerHeaders(int start, std::vector<int> lines) {
        ado::testing::ScriptedRows rows{{ado::testing::Column("LINE", ado::adNumeric), ado::testing::Column("TEXT")},
                                        {}};
        // LINE counts from 1 and body from 0, hence the step back by one.
        for (int line : lines) rows.rows.push_back({Variant(std::int32_t{line}), Variant(body[line - 1])});
        source.answerRows(nextHeaderQuery(start), rows);
    }
    void answerText(int start, int end) {
        std::vector<Variant> values(body.begin() + start - 1, body.begin() + end);
        source.answerRows(textQuery(start, end), testing::columnRows("TEXT", ado::adVarChar, values));
    }
    std::string lines(int start, int end) const {
        std::string text;
        // No separator is added, because each stored line carries its own line break.
        for (int line = start; line <= end; ++line) text += body[line - 1];
        return text;
    }

    std::vector<std::string> body;
};

TEST_F(PackageSourceTest, OverloadZeroReadsTheFirstHeaderUpToItsEnd) {
    answerLines(headerQuery("P1", 1), {2});
    answerHeaders(2, {5, 8});
    answerLines(endQuery(2, 4), {4});
    answerText(2, 4);
    // Overload 0 means no overload was chosen and reads the same source as overload 1. Both ask
    // for one header, which the count of two below confirms.
    for (std::int16_t overload : {0, 1}) {
        std::string msg = "left over";
        // The name is passed in lower case while the scripted query holds P1, so it must be put in
        // upper case first.
        EXPECT_EQ(GetPackagedProcedureSource(*con, "PKG", "p1", msg, overload), lines(2, 4)) << overload;
        EXPECT_EQ(msg, "");
    }
    EXPECT_EQ(source.countOf(headerQuery("P1", 1)), 2u);
}

TEST_F(PackageSourceTest, TheLastProcedureEndsBeforeTheBodysOwnEnd) {
    answerLines(headerQuery("P3", 1), {8});
    // No header follows P3. The answer still has its columns but no rows.
    source.answerRows(nextHeaderQuery(8),
                      {{ado::testing::Column("LINE", ado::adNumeric), ado::testing::Column("TEXT")}, {}});
    answerLines("SELECT MAX(LINE)" + where() + " AND LINE>8 AND INSTR(UPPER(TEXT), 'END')>0", {11});
    answerLines(endQuery(8, 10), {10});
    answerText(8, 10);
    std::string msg;
    EXPECT_EQ(GetPackagedProcedureSource(*con, "PKG", "P3", msg, 0), lines(8, 10));
    EXPECT_EQ(msg, "");
}

TEST_F(PackageSourceTest, AMissingNameOrAFailingQueryGivesItsMessage) {
    // An empty answer to the header query ends the search, and the message names the package, not
    // the procedure.
    answerLines(headerQuery("P9", 1), {});
    std::string msg;
    EXPECT_EQ(GetPackagedProcedureSource(*con, "PKG", "P9", msg, 0), "");
    EXPECT_EQ(msg, "Cannot find PACKAGE BODY for PKG");

    // the second overload's header, then the end query fails
    answerLines(headerQuery("F2", 2), {5});
    answerHeaders(5, {8});
    // A failure after the header was found gives the Sorry text instead of the database's own
    // error.
    source.answerError(endQuery(5, 7), "ORA-03113: end-of-file on communication channel");
    EXPECT_EQ(GetPackagedProcedureSource(*con, "PKG", "F2", msg, 2), "");
    EXPECT_EQ(msg, "Sorry, failed to get PACKAGE BODY for PKG");

    // the header query itself fails: no message
    source.answerError(headerQuery("P1", 1), "ORA-01017: invalid username/password");
    EXPECT_EQ(GetPackagedProcedureSource(*con, "PKG", "P1", msg, 1), "");
    // msg still held the Sorry text from the call before, so an empty one shows that it is cleared
    // even when the first query fails.
    EXPECT_EQ(msg, "");
}

}  // namespace
}  // namespace tarnwick
