// Oracle procedures run from a database window against a scripted Oracle server: the refusals
// before the dialog, the dialog's rows, Execute in both of its forms, the results in the
// window and the output rows, and the dialog kept open after a failure.

#include "procedures/ora_procedure_execution.h"

#include "core/catalogues/ora_dictionary.h"
#include "procedures/dlg_exe_ora_proc.h"

#include "core/catalogues/tests/ora_fixture.h"
#include "oracle_window_fixture.h"
#include "procedure_dialog_rows.h"

#include "main/program_entries.h"

#include "common/results/data_grid.h"
#include "common/testing/widget_finder.h"

#include "ado/command.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

using automation::Variant;
using testing::ArgumentRow;

// Runs ExecOraProc against a scripted server and checks three places: the dialog's rows, the
// database window, and the calls the server recorded. A test first scripts the argument list of a
// procedure, then the answer to the call text it expects, and only then opens the dialog. The
// dialog builds its rows from that argument list, and Execute sends the call whose answer fills
// the output rows or the window's grid. Both the argument list and the calls count as executions
// of the same server, so order and indexes matter when they are read back.
constexpr const char* kRecordsetMessage =
    "Tarnwick supports parameters of recordset type, provided\r\n1. only one parameter is of recordset type;\r\n"
    "2. it is an output parameter;\r\n3. it is the last one in the parameter list.";

// Holds the one scripted server and the one window that a test's procedures share. A test that
// skips serverWith has no Oracle server at all, which is how the missing data source is tested.
class OraProcedureExecutionTest : public testing::OracleWindowFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, because the entries are set on the FormMain of its context.
        OracleWindowFixture::SetUp();
        ProgramEntries entries;
        // With this entry the popup's Execute reaches the same function that execute() calls
        // directly.
        entries.ExecOraProc = ExecOraProc;
        context->defaultInstance<FormMain>().setEntries(entries);
    }

    // The server with the argument rows of SALES's procedure, and the window.
    ado::testing::ScriptedDataSource& serverWith(const std::string& name, const std::vector<ArgumentRow>& arguments) {
        // Repeated calls add to the same server, so one test can script several procedures.
        ado::testing::ScriptedDataSource& server = oracle ? *oracle : addOracleServer();
        // The answer is tied to the exact query for SALES and this name, with an empty third
        // argument; a procedure of another schema would not find it.
        server.answerRows(ArgumentListQuery("SALES", name, ""), testing::argumentRows(arguments));
        // Opened once, after the first argument list is scripted and the server is in place.
        if (!window) openOracleWindow();
        return server;
    }

    // Runs the procedure's dialog; the action sees it once it shows and ends it with Exit.
    bool execute(const std::string& pname, const std::function<void(dlgExeOraProc&)>& action) {
        // The watcher has to exist before ExecOraProc is called, since the action runs while that
        // call is still showing the dialog. The cast relies on the object name belonging to
        // dlgExeOraProc.
        testing::WhenShown shown("dlgExeOraProc", [&](QWidget& dialog) {
            auto& form = static_cast<dlgExeOraProc&>(dialog);
            action(form);
            // Pressed after the action in every case, so an action must leave the dialog open;
            // without it the dialog would keep waiting for the user.
            testing::clickButton(form, "CancelButton");
        });
        ExecOraProc(*context, *window, pname);
        // False means that no dialog appeared, which is what the refusal tests look for.
        return shown.fired();
    }

    std::string panel(const char* key) const { return window->StatusPanel(key).text().toStdString(); }
};

// Each refusal has its own expected message, and execute() must return false. The three argument
// lists break different rules: a cursor as input, a cursor that is not last, and a Boolean.
TEST_F(OraProcedureExecutionTest, ArgumentListsThatCannotBeCalledAreRefusedBeforeTheDialog) {
    const struct {
        const char* name;
        std::vector<ArgumentRow> arguments;
        const char* message;
    } cases[] = {
        {"IN_CURSOR", {{"C", "REF CURSOR", "IN"}}, "Input parameter of recordset type is not supported"},
        {"EARLY_CURSOR", {{"C", "REF CURSOR", "OUT"}, {"N", "NUMBER", "IN"}}, kRecordsetMessage},
        {"FLAG",
         {{"B", "PL/SQL BOOLEAN", "IN"}},
         "Tarnwick does not support parameters of PL/SQL Boolean type.\r\nHowever, you can still use this tool "
         "indirectly through a wrapper \r\nprocedure, which takes parameters of regular data types, does type\r\n"
         "conversion and then calls the target procedure."},
    };
    for (const auto& c : cases) serverWith(c.name, c.arguments);
    // Here the argument list itself fails, so the provider's message is expected in place of a
    // dialog.
    oracle->answerError(ArgumentListQuery("SALES", "BROKEN", ""), "ORA-00942: table or view does not exist");
    for (const auto& c : cases) {
        ui->expectMessage(c.message);
        EXPECT_FALSE(execute(std::string("SALES,") + c.name, [](dlgExeOraProc&) {})) << c.name;
    }
    // IN_CURSOR is scripted, but the reference has no "SALES," before it, so the missing schema is
    // reported before the cursor argument is.
    ui->expectMessage("Cannot find schema");
    EXPECT_FALSE(execute("IN_CURSOR", [](dlgExeOraProc&) {}));
    ui->expectMessage("ORA-00942: table or view does not exist");
    EXPECT_FALSE(execute("SALES,BROKEN", [](dlgExeOraProc&) {}));
    // An empty reference has no message queued for it.
    execute("", [](dlgExeOraProc&) {});
}

TEST_F(OraProcedureExecutionTest, WithoutAnOracleDataSourceTheReasonFollowsTheRefusal) {
    // No server was scripted, yet the window still opens; the next line checks that the Oracle
    // connection was already tried by then.
    openOracleWindow();
    EXPECT_TRUE(window->OraConTried());
    const std::string refusal =
        "Cannot find Microsoft OleDB provider for Oracle.\r\nProvider cannot be found. It may not be properly "
        "installed. "
        "No ODBC data source with an Oracle driver reaches the server 'ORCL'.";
    // the popup's Execute reaches the same refusal, each time
    ui->expectMessage(refusal).expectMessage(refusal);
    chooseProcedureAction(procedureNode("ADD_ROW"), "", "Execute");
    EXPECT_FALSE(execute("SALES,ADD_ROW", [](dlgExeOraProc&) {}));
}

// One dialog runs the call twice with different inputs, so a value or parameter left over from the
// first run would show in the second.
TEST_F(OraProcedureExecutionTest, InputsAreSentAndOutputsShownByEachExecuteAnew) {
    auto& server = serverWith("PKG.PROC", {{"A", "NUMBER", "IN"}, {"B", "VARCHAR2", "OUT"}});
    server.answer("{call PKG.PROC(?, ?)}", [](std::vector<ado::ParameterInfo>& parameters) {
        // Parameter 0 is A and parameter 1 is B, in the order of the argument list. Typing 7.5
        // therefore gives "got 7.5", which proves that the input reached the call and the output
        // came back.
        parameters.at(1).value = Variant("got " + parameters.at(0).value.textOrEmpty());
        return std::vector<ado::testing::ScriptedResult>{};
    });
    EXPECT_TRUE(execute("SALES,PKG.PROC", [&](dlgExeOraProc& dialog) {
        // The owner is cut from "SALES,PKG.PROC", while the dot inside the package name stays.
        EXPECT_EQ(dialog.procName, "PKG.PROC");
        EXPECT_EQ(dialog.proctyp, "NO RECORDSET");
        EXPECT_EQ(testing::rowLabels(dialog, true), (std::vector<std::string>{"A"}));
        EXPECT_EQ(testing::rowLabels(dialog, false), (std::vector<std::string>{"B"}));
        for (const char* value : {"7.5", "8"}) {
            testing::typeInto(dialog.InText(0), value);
            testing::clickButton(dialog, "OKButton");
            EXPECT_EQ(dialog.OutText(0).text().toStdString(), std::string("got ") + value);
        }
        EXPECT_TRUE(panel("dT").starts_with("dt: ")) << panel("dT");
    }));
    const auto& runs = server.executions();
    ASSERT_EQ(runs.size(), 3u);  // the argument list, then two calls
    // Run 0 is the argument list, so the calls start at index 1.
    for (std::size_t run = 1; run < 3; ++run) {
        // A command reused by the second Execute would carry four parameters here instead of two.
        ASSERT_EQ(runs[run].parameters.size(), 2u) << "each Execute builds its own command";
        const ado::ParameterInfo& a = runs[run].parameters[0];
        const ado::ParameterInfo& b = runs[run].parameters[1];
        EXPECT_EQ(a.name, "A");
        // A NUMBER without a precision is bound as a double; the CALC test shows the other case,
        // where a precision makes it adNumeric.
        EXPECT_EQ(a.type, ado::adDouble);
        EXPECT_EQ(a.direction, ado::adParamInput);
        EXPECT_EQ(b.name, "B");
        EXPECT_EQ(b.type, ado::adVarChar);
        EXPECT_EQ(b.direction, ado::adParamOutput);
        // The argument row gives no length for B, so the output is bound with 32767, the longest
        // VARCHAR2 in PL/SQL.
        EXPECT_EQ(b.size, 32767);
    }
    // The expected values are the texts as typed, although the parameter's type is adDouble.
    EXPECT_EQ(runs[1].parameters[0].value, Variant("7.5"));
    EXPECT_EQ(runs[2].parameters[0].value, Variant("8"));
}

// An argument without a name is the function's value: it leads the call as "? =" and gets the row
// RetVal. NOTE is IN/OUT and so has a row in both frames.
TEST_F(OraProcedureExecutionTest, AFunctionsValueIsRetValAndANullOutputReadsNull) {
    auto& server = serverWith(
        "CALC", {{std::nullopt, "NUMBER", "OUT"}, {"X", "NUMBER", "IN", 10, 2}, {"NOTE", "VARCHAR2", "IN/OUT"}});
    // The call has three parameters: 0 is the function's value, 1 is X and 2 is NOTE. The input
    // rows leave out the value, so InText(0) belongs to parameter 1.
    server.answer("{? = call CALC(?, ?)}", [](std::vector<ado::ParameterInfo>& parameters) {
        parameters.at(0).value = Variant(42.25);
        parameters.at(2).value = Variant::null();
        return std::vector<ado::testing::ScriptedResult>{};
    });
    EXPECT_TRUE(execute("SALES,CALC", [&](dlgExeOraProc& dialog) {
        EXPECT_EQ(testing::rowLabels(dialog, true), (std::vector<std::string>{"X", "NOTE"}));
        EXPECT_EQ(testing::rowLabels(dialog, false), (std::vector<std::string>{"RetVal", "NOTE"}));
        testing::typeInto(dialog.InText(0), "1.5");
        testing::typeInto(dialog.InText(1), "before");
        testing::clickButton(dialog, "OKButton");
        EXPECT_EQ(dialog.OutText(0).text(), "42.25");
        EXPECT_EQ(dialog.OutText(1).text(), "NULL");
    }));
    // Index 1 again, because the function's value comes first. X has precision 10 and scale 2, and
    // both must reach the parameter.
    const ado::ParameterInfo& x = server.executions().back().parameters.at(1);
    EXPECT_EQ(x.type, ado::adNumeric);
    EXPECT_EQ(x.precision, 10);
    EXPECT_EQ(x.numericScale, 2);
    // The recording shows what was sent: it still holds "before", although the answer set this
    // same parameter to null.
    EXPECT_EQ(server.executions().back().parameters.at(2).value, Variant("before"));
}

// Both procedures return the same three rows, so the same checks serve a cursor and PL/SQL tables.
// Neither kind of argument gets an output row; the notes box shows instead.
TEST_F(OraProcedureExecutionTest, RowsOfAnOutCursorOrOfPlsqlTablesReachTheWindowsGrid) {
    const ado::testing::ScriptedRows rows{{ado::testing::Column("ID", ado::adNumeric), ado::testing::Column("NAME")},
                                          {{Variant(std::int32_t{1}), Variant("one")},
                                           {Variant(std::int32_t{2}), Variant("two")},
                                           {Variant(std::int32_t{3}), Variant("three")}}};
    auto& server = serverWith("PKG.LIST", {{"ID", "NUMBER", "IN"}, {"C", "REF CURSOR", "OUT"}});
    serverWith("PKG.TABS", {{"N", "NUMBER", "IN"}, {"T1", "PL/SQL TABLE", "OUT"}, {"T2", "PL/SQL TABLE", "OUT"}});
    // The cursor has no placeholder in the call: two arguments, but a single question mark.
    server.answerRows("{call PKG.LIST(?)}", rows);
    // The tables are named inside the resultset clause, with 1000 before them, and are not bound
    // as parameters either.
    server.answerRows("{call PKG.TABS(?,{resultset 1000,T1,T2})}", rows);
    for (const char* procedure : {"PKG.LIST", "PKG.TABS"}) {
        EXPECT_TRUE(execute(std::string("SALES,") + procedure, [&](dlgExeOraProc& dialog) {
            EXPECT_EQ(testing::rowLabels(dialog, true), (std::vector<std::string>{dialog.InParNames.front()}));
            EXPECT_TRUE(dialog.OutParNames.empty());
            testing::typeInto(dialog.InText(0), "5");
            testing::clickButton(dialog, "OKButton");
            EXPECT_TRUE(dialog.Notes().isVisible());
        })) << procedure;
        EXPECT_EQ(panel("ResCount"), procedure);
        EXPECT_EQ(panel("RowCount"), "Record Count: 3");
        // Stops the test here, since the next line would dereference a null data source.
        ASSERT_NE(window->DataGridQuery().dataSource(), nullptr);
        // Rows count from 1 and columns from 0, so (3, 1) is the NAME of the third row.
        EXPECT_EQ(window->DataGridQuery().dataSource()->valueAt(3, 1).textOrEmpty(), "three");
        const ado::testing::RecordedExecution& call = server.executions().back();
        // Only the input is bound, which matches the single question mark in both call texts.
        ASSERT_EQ(call.parameters.size(), 1u) << procedure;
        EXPECT_EQ(call.parameters[0].value, Variant("5"));
    }
}

// A word typed for a NUMBER argument, bound as a floating-point number or, with a precision, as
// an exact one, is refused by name before the call; a number runs it.
TEST_F(OraProcedureExecutionTest, AWordForANumberArgumentIsRefusedByNameBeforeTheCall) {
    auto& server = serverWith("PRICE", {{"A", "NUMBER", "IN"}, {"B", "NUMBER", "IN", 10, 2}, {"R", "VARCHAR2", "OUT"}});
    server.answer("{call PRICE(?, ?, ?)}", [](std::vector<ado::ParameterInfo>& parameters) {
        parameters.at(2).value = Variant("priced");
        return std::vector<ado::testing::ScriptedResult>{};
    });
    EXPECT_TRUE(execute("SALES,PRICE", [&](dlgExeOraProc& dialog) {
        // Each round has one bad box and one good one, so the name in the message shows which box
        // was refused. A is bound as a double and B, with its precision, as an exact number.
        for (const auto& [a, b, refused] : {std::tuple{"five", "2.50", "A"}, {"3", "five", "B"}}) {
            testing::typeInto(dialog.InText(0), a);
            testing::typeInto(dialog.InText(1), b);
            ui->expectMessage(std::string("Type mismatch in parameter ") + refused +
                              ": \"five\" is no value of its type.");
            testing::clickButton(dialog, "OKButton");
            // Checked in each round, so that a message missing from the first is not covered by
            // the second.
            ui->verify();
            EXPECT_TRUE(dialog.isVisible());
        }
        // Both refusals came before the call: the server has seen nothing but the argument list.
        EXPECT_EQ(server.countOf("{call PRICE(?, ?, ?)}"), 0u);
        testing::typeInto(dialog.InText(0), "3");
        testing::typeInto(dialog.InText(1), "2.50");
        testing::clickButton(dialog, "OKButton");
        EXPECT_EQ(dialog.OutText(0).text(), "priced");
    }));
    // Exactly one call, the one with 3 and 2.50.
    EXPECT_EQ(server.countOf("{call PRICE(?, ?, ?)}"), 1u);
}

// Two failures at different places: the first date is refused in the dialog, the second is sent
// and rejected by the server. Both leave the dialog open for another try.
TEST_F(OraProcedureExecutionTest, ABadDateOrAProviderErrorKeepsTheDialogWithItsInputs) {
    auto& server = serverWith("STAMP", {{"D", "DATE", "IN"}, {"R", "VARCHAR2", "OUT"}});
    server.answerError("{call STAMP(?, ?)}", "ORA-01843: not a valid month");
    EXPECT_TRUE(execute("SALES,STAMP", [&](dlgExeOraProc& dialog) {
        testing::typeInto(dialog.InText(0), "the first of May");
        ui->expectMessageContaining("mismatch");
        testing::clickButton(dialog, "OKButton");
        // The count tells the two apart: still 0 after the refused date, and 1 at the end of the
        // test.
        EXPECT_EQ(server.countOf("{call STAMP(?, ?)}"), 0u);
        testing::typeInto(dialog.InText(0), "2024-05-01");
        ui->expectMessage("ORA-01843: not a valid month");
        testing::clickButton(dialog, "OKButton");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.InText(0).text(), "2024-05-01");
        // The failed call leaves the output row empty, while the typed date stays for correction.
        EXPECT_EQ(dialog.OutText(0).text(), "");
    }));
    EXPECT_EQ(server.countOf("{call STAMP(?, ?)}"), 1u);
}

}  // namespace
}  // namespace tarnwick
