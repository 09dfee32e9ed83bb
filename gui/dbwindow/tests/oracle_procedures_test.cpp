// The database window's share of the Oracle procedure tools, against a scripted Oracle server:
// its Oracle connection, the overload popup of a procedure node, the argument rows of the
// chosen overload and the definition of a packaged procedure.

#include "core/catalogues/tests/ora_fixture.h"
#include "oracle_window_fixture.h"

#include "core/catalogues/ora_dictionary.h"

#include "common/results/data_grid.h"

#include "ado/connection.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace tarnwick {
namespace {

using automation::Variant;

// Adds nothing to its base and gives the tests below their suite name.
class OracleProceduresTest : public testing::OracleWindowFixture {};

TEST_F(OracleProceduresTest, TheWindowOpensItsOracleConnectionOnceWithEachValueQuoted) {
    // The scripted server is added before the window opens, because opening the window already
    // makes it connect.
    addOracleServer();
    FormSubMain& form = openOracleWindow();
    ASSERT_TRUE(form.IsOracle()) << form.objectTree().DbmsName() << " " << aliasSource.openedWith().size();
    ASSERT_NE(form.OraCon(), nullptr);
    EXPECT_TRUE(form.OraConTried());
    // In ADO a client-side cursor is static and knows its record count, which a forward-only
    // server cursor does not.
    EXPECT_EQ(form.OraCon()->cursorLocation(), ado::adUseClient);
    // The password holds an opening brace and an equals sign, so it is wrapped in braces, with its
    // own opening brace left single. The user and the data source have no such characters and stay
    // bare.
    EXPECT_EQ(oracle->openedWith(),
              (std::vector<std::string>{"Provider=MSDAORA;User ID=scott;Password={ti{ger=1};Data Source=ORCL"}));
    // Called again with a connection in place, it must return without a second opening.
    form.OpenOraOleDbConnection();
    EXPECT_EQ(oracle->openedWith().size(), 1u);
}

TEST_F(OracleProceduresTest, AFailedOpeningKeepsItsReasonWithThePasswordMasked) {
    // The server's own message repeats the password, which is how it could reach the text the
    // window keeps.
    addOracleServer().refuseOpen("ORA-01017: invalid username/password (ti{ger=1); logon denied");
    FormSubMain& form = openOracleWindow();
    EXPECT_EQ(form.OraCon(), nullptr);
    // This flag together with a null OraCon() tells a failed opening from one that was never
    // tried.
    EXPECT_TRUE(form.OraConTried());
    EXPECT_EQ(form.OraConFailure(), "ORA-01017: invalid username/password (***); logon denied");
    form.OpenOraOleDbConnection();
    EXPECT_EQ(oracle->openedWith().size(), 2u) << "a window that has no connection may try again";
}

TEST_F(OracleProceduresTest, TheChosenOverloadsArgumentsFillTheGrid) {
    ado::testing::ScriptedDataSource& server = addOracleServer();
    // Answers are found by the text of the query, so the test builds it with the same functions
    // and has to script it before the action that sends it.
    server.answerRows(OverloadListQuery("SALES", "PKG.PROC"),
                      testing::columnRows("OVERLOAD", ado::adVarChar, {Variant("1"), Variant("2")}));
    // Arguments are scripted for overload 2 alone, so the rows in the grid show that the chosen
    // number went into the query.
    server.answerRows(ArgumentListQuery("SALES", "PKG.PROC", "2"),
                      testing::argumentRows({{"ID", "NUMBER", "IN"}, {"NAME", "VARCHAR2", "OUT"}}));
    FormSubMain& form = openOracleWindow();
    chooseProcedureAction(procedureNode("PKG.PROC"), "Overload 2", "Arguments");
    EXPECT_EQ(versionCaptions, (QStringList{"Overload 1", "Overload 2"}));
    EXPECT_EQ(form.OverloadNo(), "2");
    const std::shared_ptr<ado::Recordset> shown = form.DataGridQuery().dataSource();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->recordCount(), 2);
    // Second row, first column: rows count from 1, columns from 0.
    EXPECT_EQ(shown->valueAt(2, 0).textOrEmpty(), "NAME");
    EXPECT_EQ(form.StatusPanel("ResCount").text(), "SALES.PKG.PROC (Arguments)");
    EXPECT_EQ(form.StatusPanel("RowCount").text(), "Record Count: 2");

    // a procedure without overloads offers none, and its first item is the window's tip again
    server.answerRows(OverloadListQuery("SALES", "ADD_ROW"),
                      testing::columnRows("OVERLOAD", ado::adVarChar, {Variant::null()}));
    ui->expectMessage("In a single database window, Right Mouse Click provides easy access to schema/data.");
    chooseProcedureAction(procedureNode("ADD_ROW"), "", "Arguments");
    // Back to empty from the "2" of the first choice, so an old overload number cannot slip into
    // the next query.
    EXPECT_EQ(form.OverloadNo(), "");
    // No argument query was sent, as the item chosen was the tip and not an overload.
    EXPECT_EQ(server.countOf(ArgumentListQuery("SALES", "ADD_ROW", "")), 0u);
}

TEST_F(OracleProceduresTest, APackagedProceduresDefinitionIsItsPartOfThePackageBody) {
    ado::testing::ScriptedDataSource& server = addOracleServer();
    // The procedure list and the package source are read through the alias's own source, the
    // overloads through the Oracle server. PKG.GONE is listed so that it gets a node, though the
    // body scripted below has no such procedure.
    aliasSource.answerSchema(ado::adSchemaProcedures, {procedureRow("PKG.PROC"), procedureRow("PKG.GONE")});
    const std::string where = " FROM ALL_SOURCE WHERE NAME='PKG' AND TYPE='PACKAGE BODY'";
    // Finds the first line that has PROCEDUR or FUNCTION and the name followed by a bracket or a
    // blank. The blank makes "PROCEDURE PROC IS" match on its second word rather than its first.
    // The text must equal the window's query character for character to get its answer.
    const auto header = [&](const std::string& name) {
        return "SELECT LINE FROM (SELECT LINE" + where + " AND (INSTR(UPPER(TEXT), '" + name +
               "(')>0 OR INSTR(UPPER(TEXT), '" + name +
               " ')>0) AND (INSTR(UPPER(TEXT), 'PROCEDUR')>0 OR INSTR(UPPER(TEXT), 'FUNCTION')>0) ORDER BY LINE) "
               "WHERE ROWNUM<=1";
    };
    aliasSource.answerRows(header("PROC"), testing::columnRows("LINE", ado::adNumeric, {Variant(std::int32_t{2})}));
    aliasSource.answerRows(
        "SELECT LINE, TEXT" + where +
            " AND LINE>2 AND ( INSTR(UPPER(TEXT), 'PROCEDUR')>0 OR INSTR(UPPER(TEXT), 'FUNCTION')>0) "
            "ORDER BY LINE",
        {{ado::testing::Column("LINE", ado::adNumeric), ado::testing::Column("TEXT")}, {}});
    aliasSource.answerRows("SELECT MAX(LINE)" + where + " AND LINE>2 AND INSTR(UPPER(TEXT), 'END')>0",
                           testing::columnRows("MAX(LINE)", ado::adNumeric, {Variant(std::int32_t{5})}));
    aliasSource.answerRows("SELECT MAX(LINE)" + where + " AND LINE BETWEEN 2 AND 4 AND INSTR(UPPER(TEXT), 'END')>0",
                           testing::columnRows("MAX(LINE)", ado::adNumeric, {Variant(std::int32_t{4})}));
    aliasSource.answerRows(
        "SELECT TEXT" + where + " AND LINE>=2 AND LINE<=4 ORDER BY LINE",
        testing::columnRows("TEXT", ado::adVarChar,
                            {Variant("PROCEDURE PROC IS\n"), Variant("BEGIN NULL;\n"), Variant("END PROC;\n")}));
    aliasSource.answerRows(header("GONE"), testing::columnRows("LINE", ado::adNumeric, {}));
    for (const char* name : {"PKG.PROC", "PKG.GONE"})
        server.answerRows(OverloadListQuery("SALES", name), testing::columnRows("OVERLOAD", ado::adVarChar, {}));
    FormSubMain& form = openOracleWindow();
    chooseProcedureAction(procedureNode("PKG.PROC"), "", "Definition");
    // The lines are joined as they come, since each brings its own line break.
    EXPECT_EQ(form.txtQResult().toPlainText(), "PROCEDURE PROC IS\nBEGIN NULL;\nEND PROC;\n");
    EXPECT_EQ(form.StatusPanel("RowCount").text(), "(PACKAGE BODY)");

    // a procedure that the body does not hold gives the message over an empty result: the
    // other procedure's text does not stand under it as this one's
    ui->expectMessage("Cannot find PACKAGE BODY for PKG");
    chooseProcedureAction(procedureNode("PKG.GONE"), "", "Definition");
    EXPECT_EQ(form.txtQResult().toPlainText(), "");
    EXPECT_EQ(form.StatusPanel("RowCount").text(), "Record Count: ");
}

}  // namespace
}  // namespace tarnwick
