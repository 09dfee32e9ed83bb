// Stored procedures run from a database window: the procedure's reference, its parameters from
// the provider's refresh or the schema rowset, the dialog's Execute with its output values, and
// the results in the window, on the real PostgreSQL and MariaDB servers and the SQLite driver.

#include "procedures/procedure_execution.h"

#include "procedures/dlg_exe_proc.h"
#include "procedures/procedure_results.h"

#include "procedure_dialog_rows.h"
#include "window_fixture.h"

#include "main/form_main.h"
#include "main/program_entries.h"

#include "common/results/data_grid.h"
#include "common/testing/recording_program.h"
#include "common/testing/widget_finder.h"
#include "common/testing/window_look.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarnwick {
namespace {

using testing::childNamed;
using testing::expandNode;

TEST(ProcedureReferenceTest, TheOwnerIsCutAndOnlyANameAfterItIsTrimmed) {
    const struct {
        const char* pname;
        const char* owner;
        const char* name;
    } cases[] = {
        {"MYPROC", "", "MYPROC"},
        {"dbo, MYPROC", "dbo", "MYPROC"},
        {" MYPROC ", "", " MYPROC "},
        {"s,p,q", "s", "p,q"},
    };
    for (const auto& c : cases) {
        const ProcedureReference reference = SplitProcedureReference(c.pname);
        EXPECT_EQ(reference.owner, c.owner) << c.pname;
        EXPECT_EQ(reference.name, c.name) << c.pname;
    }
}

TEST(ProcedureReferenceTest, DirectionsChooseTheRowsAndSqlServerLeavesItsReturnValueOut) {
    ado::Command command;
    const std::pair<const char*, ado::ParameterDirection> parameters[] = {
        {"ret", ado::adParamReturnValue}, {"a", ado::adParamInput},   {"b", ado::adParamInputOutput},
        {"c", ado::adParamOutput},        {"d", ado::adParamUnknown},
    };
    for (const auto& [name, direction] : parameters)
        command.parameters().append(command.createParameter(name, ado::adInteger, direction));
    const ParameterNameLists other = ParameterLists(command.parameters(), false);
    EXPECT_EQ(other.inputs, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(other.outputs, (std::vector<std::string>{"ret", "b", "c"}));
    EXPECT_EQ(ParameterLists(command.parameters(), true).outputs, (std::vector<std::string>{"b", "c"}));
}

TEST(ProcedureReferenceTest, OutputValuesShowNullAsAWord) {
    EXPECT_EQ(OutputValueText(automation::Variant::null()), "NULL");
    EXPECT_EQ(OutputValueText(automation::Variant(std::int32_t{42})), "42");
    EXPECT_EQ(OutputValueText(automation::Variant("")), "");
    EXPECT_EQ(RecordsAffectedText(3), "3 records affected.");
}

// A window of a test's alias whose "Execute" runs the procedure dialogs; the program's trace
// goes to a file of the test's own, so that the schema look-ups can be counted.
class ProcedureExecutionTest : public testing::DatabaseWindowFixture {
protected:
    void SetUp() override {
        traceHome = testing::makeTempFolder("procedure-trace");
        homeSetting.emplace("HOME", traceHome);
        traceSetting.emplace("ZelkDebugTrace", "1");
        DatabaseWindowFixture::SetUp();
        ProgramEntries entries;
        entries.ExecProc = ExecProc;
        context->defaultInstance<FormMain>().setEntries(entries);
    }
    void TearDown() override {
        // a test that failed with the spare server down leaves it running for the next one
        if (spareStopped) testing::startSparePostgres();
        if (server)
            for (const std::string& statement : cleanUp) server->execute(statement);
        DatabaseWindowFixture::TearDown();
        traceSetting.reset();
        homeSetting.reset();
        std::filesystem::remove_all(traceHome);
    }

    void run(const std::vector<std::string>& statements) {
        for (const std::string& statement : statements) server->execute(statement);
    }

    // The alias "pg" with fresh schemas of the test's own holding the routines of the statements
    // (" S." and " T." stand for the schemas' names), and the alias's window; the first schema's name.
    std::string openPostgresWindow(const testing::DataSource& source, const std::vector<std::string>& statements) {
        server = addServerAlias("pg", source);
        const std::pair<std::string, std::string> schemas[] = {{" S.", serverTableName("procs")},
                                                               {" T.", serverTableName("procs_other")}};
        for (const auto& [token, schema] : schemas) {
            cleanUp.push_back("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
            run({cleanUp.back(), "CREATE SCHEMA " + schema});
        }
        for (std::string statement : statements) {
            for (const auto& [token, schema] : schemas)
                for (auto at = statement.find(token); at != std::string::npos; at = statement.find(token, at + 1))
                    statement.replace(at, token.size(), " " + schema + ".");
            server->execute(statement);
        }
        openWindow("pg", false);
        return schemas[0].second;
    }

    // How often the window read the procedure-parameters schema rowset.
    int schemaLookups() const {
        std::ifstream trace(traceHome + "/ZelkDebug.txt");
        std::stringstream text;
        text << trace.rdbuf();
        const std::string all = text.str();
        int count = 0;
        for (auto at = all.find("OpenSchema(adSchemaProcedureParameters"); at != std::string::npos;
             at = all.find("OpenSchema(adSchemaProcedureParameters", at + 1))
            ++count;
        return count;
    }

    QTreeWidgetItem& procedureNode(const std::string& schema, const std::string& name) {
        QTreeWidgetItem& folder = childNamed(*window->objectTree().DBOTreeControl().topLevelItem(0), "Procedure");
        expandNode(*window, folder);
        QTreeWidgetItem& schemaNode = childNamed(folder, schema);
        expandNode(*window, schemaNode);
        return childNamed(schemaNode, name);
    }

    // Runs the procedure's dialog; the action sees it once it shows and must end it.
    bool execute(const std::string& pname, const std::function<void(dlgExeProc&)>& action) {
        testing::WhenShown shown("dlgExeProc", [&](QWidget& dialog) { action(static_cast<dlgExeProc&>(dialog)); });
        ExecProc(*context, *window, pname);
        return shown.fired();
    }

    // The dialog of scale_it(IN factor, OUT doubled, INOUT total), run once: the input/output
    // parameter in both frames, and the new values shown.
    void runScaleIt(dlgExeProc& dialog) {
        EXPECT_EQ(testing::rowLabels(dialog, true), (std::vector<std::string>{"factor", "total"}));
        EXPECT_EQ(testing::rowLabels(dialog, false), (std::vector<std::string>{"doubled", "total"}));
        testing::typeInto(dialog.InText(0), "21");
        testing::typeInto(dialog.InText(1), "100");
        testing::clickButton(dialog, "OKButton");
        EXPECT_EQ(dialog.OutText(0).text(), "42");
        EXPECT_EQ(dialog.OutText(1).text(), "121");
    }

    std::string panel(const char* key) const { return window->StatusPanel(key).text().toStdString(); }

    std::string traceHome;
    std::optional<testing::ScopedEnvironment> homeSetting;
    std::optional<testing::ScopedEnvironment> traceSetting;
    std::shared_ptr<ado::Connection> server;
    std::vector<std::string> cleanUp;
    bool spareStopped = false;
};

TEST_F(ProcedureExecutionTest, PostgreSqlFunctionFromTheTreeShowsItsOutputsAndKeepsTheDialogOnABadValue) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    const std::string schema = openPostgresWindow(
        source, {"CREATE FUNCTION S.scale_it(IN factor integer, OUT doubled integer, INOUT total integer) "
                 "LANGUAGE plpgsql AS $$ BEGIN doubled := factor * 2; total := total + factor; END $$"});

    bool shown = false;
    testing::WhenShown dialogShown("dlgExeProc", [&](QWidget& form) {
        shown = true;
        auto& dialog = static_cast<dlgExeProc&>(form);
        EXPECT_EQ(dialog.windowTitle(), "Execute scale_it");
        runScaleIt(dialog);
        EXPECT_TRUE(panel("dT").starts_with("dt: ")) << panel("dT");
        EXPECT_TRUE(panel("dT").ends_with("ms")) << panel("dT");

        // a letter for an integer: the conversion's message, and the dialog stays with what was
        // typed; the values of the run before are gone, not left to pass for this run's
        testing::typeInto(dialog.InText(0), "x");
        // the text is turned into the parameter's type before anything is sent: the message names it
        ui->expectMessage("Type mismatch in parameter factor: \"x\" is no value of its type.");
        testing::clickButton(dialog, "OKButton");
        ui->verify();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.InText(0).text(), "x");
        EXPECT_EQ(dialog.InText(1).text(), "100");
        EXPECT_EQ(dialog.OutText(0).text(), "");
        testing::clickButton(dialog, "CancelButton");
    });
    rightClickChoosing(procedureNode(schema, "scale_it"), "pmnuProc", "Execute");
    EXPECT_TRUE(shown);
    ui->verify();
}

TEST_F(ProcedureExecutionTest, PostgreSqlNullOutputShowsNullAndTheOwnerChoosesAmongSameNamedFunctions) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    const std::string schema =
        openPostgresWindow(source, {"CREATE FUNCTION S.maybe(IN v integer, OUT w integer) LANGUAGE sql AS "
                                    "'SELECT nullif(v, 0)'",
                                    "CREATE FUNCTION T.maybe(IN a text, IN b text, OUT c text) LANGUAGE sql AS "
                                    "'SELECT a || b'"});
    const std::string other = serverTableName("procs_other");

    for (const auto& [owner, inputs] :
         {std::pair{schema, std::vector<std::string>{"v"}}, std::pair{other, std::vector<std::string>{"a", "b"}}}) {
        EXPECT_TRUE(execute(owner + ", maybe", [&](dlgExeProc& dialog) {
            EXPECT_EQ(testing::rowLabels(dialog, true), inputs) << owner;
            for (std::size_t i = 0; i < inputs.size(); ++i) testing::typeInto(dialog.InText(i), "0");
            testing::clickButton(dialog, "OKButton");
            EXPECT_EQ(dialog.OutText(0).text(), owner == schema ? "NULL" : "00");
            testing::clickButton(dialog, "CancelButton");
        }));
    }
    ui->verify();
}

// Two functions whose names differ only in case, one created under a quoted name with
// capitals: each node of the tree runs its own function with its own parameters.
TEST_F(ProcedureExecutionTest, PostgreSqlFunctionsWhoseNamesDifferInCaseRunEachItsOwn) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    const std::string schema = openPostgresWindow(
        source, {"CREATE FUNCTION S.\"Scale_It\"(IN factor integer, OUT doubled integer, INOUT total integer) "
                 "LANGUAGE plpgsql AS $$ BEGIN doubled := factor * 2; total := total + factor; END $$",
                 "CREATE FUNCTION S.scale_it(IN v integer, OUT w integer) LANGUAGE sql AS 'SELECT v + 1'"});
    testing::WhenShown capitals("dlgExeProc", [&](QWidget& form) {
        auto& dialog = static_cast<dlgExeProc&>(form);
        EXPECT_EQ(dialog.windowTitle(), "Execute \"Scale_It\"");  // the name as the call writes it
        runScaleIt(dialog);
        testing::clickButton(dialog, "CancelButton");
    });
    rightClickChoosing(procedureNode(schema, "Scale_It"), "pmnuProc", "Execute");
    EXPECT_TRUE(capitals.fired());
    testing::WhenShown lower("dlgExeProc", [&](QWidget& form) {
        auto& dialog = static_cast<dlgExeProc&>(form);
        EXPECT_EQ(testing::rowLabels(dialog, true), std::vector<std::string>{"v"});
        testing::typeInto(dialog.InText(0), "41");
        testing::clickButton(dialog, "OKButton");
        EXPECT_EQ(dialog.OutText(0).text(), "42");
        testing::clickButton(dialog, "CancelButton");
    });
    rightClickChoosing(procedureNode(schema, "scale_it"), "pmnuProc", "Execute");
    EXPECT_TRUE(lower.fired());
    ui->verify();
}

TEST_F(ProcedureExecutionTest, AnEmptyRefreshIsBelievedOnlyAfterARefreshWithParameters) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    const std::string schema = openPostgresWindow(
        source, {"CREATE PROCEDURE S.touch() LANGUAGE sql AS 'SELECT 1'",
                 "CREATE FUNCTION S.add_one(v integer) RETURNS integer LANGUAGE sql AS 'SELECT v + 1'"});
    const auto closeAtOnce = [](dlgExeProc& dialog) { testing::clickButton(dialog, "CancelButton"); };

    EXPECT_TRUE(execute(schema + ",touch", closeAtOnce));
    EXPECT_EQ(schemaLookups(), 1) << "the first empty refresh is not believed";
    EXPECT_FALSE(window->procedureFlags().refreshTrusted);
    EXPECT_TRUE(execute(schema + ",add_one", closeAtOnce));
    EXPECT_EQ(schemaLookups(), 1);
    EXPECT_TRUE(window->procedureFlags().refreshTrusted);
    EXPECT_TRUE(execute(schema + ",touch", closeAtOnce));
    EXPECT_EQ(schemaLookups(), 1) << "now an empty refresh is believed";

    // a Sybase window goes to the schema rowset at once
    auto command = ado::Command::create();
    command->setActiveConnection(window->con());
    command->setCommandText(schema + ".add_one");
    command->setCommandType(ado::adCmdStoredProc);
    EXPECT_TRUE(PrepareProcedureParameters(*context, *window, *command, {schema, "add_one"}, true));
    EXPECT_EQ(schemaLookups(), 2);
    EXPECT_EQ(ParameterLists(command->parameters(), false).inputs, (std::vector<std::string>{"v"}));
    ui->verify();
}

// psqlODBC names neither a function's value nor its unnamed arguments: their rows are labelled
// by what they are, and the value comes back in its row.
TEST_F(ProcedureExecutionTest, AFunctionsValueAndUnnamedArgumentsHaveLabelledRows) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    const std::string schema = openPostgresWindow(
        source, {"CREATE FUNCTION S.add_up(v integer, integer) RETURNS integer LANGUAGE sql AS 'SELECT $1 + $2'"});
    EXPECT_TRUE(execute(schema + ",add_up", [&](dlgExeProc& dialog) {
        EXPECT_EQ(testing::rowLabels(dialog, true), (std::vector<std::string>{"v", "$2"}));
        EXPECT_EQ(testing::rowLabels(dialog, false), std::vector<std::string>{"RETURN_VALUE"});
        testing::typeInto(dialog.InText(0), "40");
        testing::typeInto(dialog.InText(1), "2");
        testing::clickButton(dialog, "OKButton");
        EXPECT_EQ(dialog.OutText(0).text(), "42");
        EXPECT_EQ(testing::LookAtWindow(dialog, "dlgExeProc-function-value"), std::vector<std::string>{});
        testing::clickButton(dialog, "CancelButton");
    }));
    ui->verify();
}

// A scalar function's value comes back in its output row, and the window gets only the count
// of the call: the notes box points at the row, not at a window that shows no such value.
TEST_F(ProcedureExecutionTest, AScalarFunctionsNotesPointAtItsValueAndTheWindowAgrees) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    const std::string schema = openPostgresWindow(
        source, {"CREATE FUNCTION S.net_price(amount numeric, rate double precision) RETURNS numeric "
                 "LANGUAGE sql AS 'SELECT round(amount * (1 - rate)::numeric, 2)'"});
    EXPECT_TRUE(execute(schema + ",net_price", [&](dlgExeProc& dialog) {
        EXPECT_EQ(testing::rowLabels(dialog, false), std::vector<std::string>{"RETURN_VALUE"});
        testing::typeInto(dialog.InText(0), "100");
        testing::typeInto(dialog.InText(1), "0.25");
        QTest::keyClick(&dialog.OKButton(), Qt::Key_Space);  // Execute from the keyboard
        EXPECT_EQ(dialog.OutText(0).text(), "75.00");
        EXPECT_TRUE(dialog.Notes().isVisible());
        EXPECT_EQ(dialog.Notes().text(), "Results are in the Output frame");
        // the window holds the call's count and no rows: nothing there claims the value
        EXPECT_EQ(window->txtQResult().toPlainText(), "0 records affected.");
        EXPECT_EQ(testing::LookAtWindow(dialog, "dlgExeProc-scalar-function"), std::vector<std::string>{});
        testing::clickButton(dialog, "CancelButton");
    }));
    ui->verify();
}

// The window's server goes down while the dialog stands open: Execute fails with the alias's
// message alone (one failure, one box), and once the server is back the next Execute runs as
// before, its results still asked for as several (the count of the call in the window, the
// notes pointing at the value): the failure to reach the server is not taken for the driver's
// answer.
TEST_F(ProcedureExecutionTest, ARunWhileTheServerIsDownFailsAndTheNextRunAfterItAsksForEveryResult) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    const std::string schema =
        openPostgresWindow(spare, {"CREATE FUNCTION S.net_price(amount numeric, rate double precision) RETURNS numeric "
                                   "LANGUAGE sql AS 'SELECT round(amount * (1 - rate)::numeric, 2)'"});
    EXPECT_TRUE(execute(schema + ",net_price", [&](dlgExeProc& dialog) {
        testing::typeInto(dialog.InText(0), "100");
        testing::typeInto(dialog.InText(1), "0.25");
        spareStopped = testing::crashSparePostgres();
        EXPECT_TRUE(spareStopped) << "the spare server stops at once";
        // the alias's own box tells the failure; the run shows it no second time
        ui->expectMessageContaining("Cannot open database\r\n");
        testing::clickButton(dialog, "OKButton");
        ui->verify();
        EXPECT_EQ(dialog.OutText(0).text(), "");

        spareStopped = !testing::startSparePostgres();
        EXPECT_FALSE(spareStopped) << "the spare server starts again";
        testing::clickButton(dialog, "OKButton");
        EXPECT_EQ(dialog.OutText(0).text(), "75.00");
        EXPECT_EQ(dialog.Notes().text(), "Results are in the Output frame");
        EXPECT_EQ(window->txtQResult().toPlainText(), "0 records affected.");
        EXPECT_EQ(testing::LookAtWindow(dialog, "dlgExeProc-after-server-restart"), std::vector<std::string>{});
        testing::clickButton(dialog, "CancelButton");
    }));
    ui->verify();
}

// A run refused before the server (a word for a number) or failed on it (a division by zero),
// after a run that gave a value: neither the value, nor the note that points at it, nor the
// window's result of that run stays beside the new run's message.
TEST_F(ProcedureExecutionTest, ARefusedOrFailedRunLeavesNothingOfTheRunBefore) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    const std::string schema = openPostgresWindow(
        source, {"CREATE FUNCTION S.per_unit(amount numeric, units double precision) RETURNS numeric "
                 "LANGUAGE sql AS 'SELECT round(amount / units::numeric, 2)'"});
    const struct {
        const char* what;
        QString amount;
        QString units;
        std::string message;
    } cases[] = {
        {"a word for a number", "five", "4", "Type mismatch in parameter amount: \"five\" is no value of its type."},
        {"a division by zero on the server", "100", "0", "division by zero"},
    };
    EXPECT_TRUE(execute(schema + ",per_unit", [&](dlgExeProc& dialog) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            testing::typeInto(dialog.InText(0), "100");
            testing::typeInto(dialog.InText(1), "4");
            testing::clickButton(dialog, "OKButton");
            ASSERT_EQ(dialog.OutText(0).text(), "25.00");
            ASSERT_EQ(dialog.Notes().text(), "Results are in the Output frame");
            ASSERT_EQ(window->txtQResult().toPlainText(), "0 records affected.");

            testing::typeInto(dialog.InText(0), c.amount);
            testing::typeInto(dialog.InText(1), c.units);
            ui->expectMessageContaining(c.message);
            testing::clickButton(dialog, "OKButton");
            ui->verify();
            EXPECT_EQ(dialog.InText(0).text(), c.amount);
            EXPECT_EQ(dialog.InText(1).text(), c.units);
            EXPECT_EQ(dialog.OutText(0).text(), "");
            EXPECT_FALSE(dialog.Notes().isVisible());
            EXPECT_EQ(window->txtQResult().toPlainText(), "");
            EXPECT_FALSE(window->DataGridQuery().isVisibleTo(window.get()));
            EXPECT_EQ(panel("ResCount"), "Result Count:");
            EXPECT_EQ(panel("RowCount"), "Record Count: ");
            EXPECT_EQ(testing::LookAtWindow(dialog, "dlgExeProc-after-refused-run"), std::vector<std::string>{});
        }
        testing::clickButton(dialog, "CancelButton");
    }));
    ui->verify();
}

// A word typed for a number parameter of any number type is refused before the call, naming
// its parameter as the whole-number check does; the function runs only with numbers.
TEST_F(ProcedureExecutionTest, AWordForAnyNumberParameterIsRefusedByNameBeforeTheServer) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    const std::string schema =
        openPostgresWindow(source, {"CREATE TABLE S.calls (n integer)",
                                    "CREATE FUNCTION S.priced(amount numeric, rate double precision, share real, "
                                    "whole integer) RETURNS integer LANGUAGE sql AS "
                                    "'INSERT INTO S.calls VALUES (1); SELECT count(*)::integer FROM S.calls'"});
    const std::vector<std::string> names{"amount", "rate", "share", "whole"};
    const std::vector<QString> numbers{"12.50", "0.5", "1e-1", "7"};
    EXPECT_TRUE(execute(schema + ",priced", [&](dlgExeProc& dialog) {
        ASSERT_EQ(testing::rowLabels(dialog, true), names);
        for (std::size_t bad = 0; bad < names.size(); ++bad) {
            SCOPED_TRACE(names[bad]);
            for (std::size_t i = 0; i < names.size(); ++i)
                testing::typeInto(dialog.InText(i), i == bad ? QString("five") : numbers[i]);
            ui->expectMessage("Type mismatch in parameter " + names[bad] + ": \"five\" is no value of its type.");
            testing::clickButton(dialog, "OKButton");
            ui->verify();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.InText(bad).text(), "five");
        }
        for (std::size_t i = 0; i < names.size(); ++i) testing::typeInto(dialog.InText(i), numbers[i]);
        testing::clickButton(dialog, "OKButton");
        EXPECT_EQ(dialog.OutText(0).text(), "1") << "only the run with numbers reached the server";
        testing::clickButton(dialog, "CancelButton");
    }));
    ui->verify();
}

TEST_F(ProcedureExecutionTest, UnknownProcedureOpensAnEmptyDialogWhoseExecuteGivesTheDriversMessage) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    server = addServerAlias("pg", source);
    openWindow("pg", false);
    EXPECT_TRUE(execute("public,no_such_procedure_here", [&](dlgExeProc& dialog) {
        EXPECT_TRUE(dialog.FrameInput().isHidden());
        EXPECT_TRUE(dialog.FrameOutput().isHidden());
        ui->expectMessageContaining("no_such_procedure_here");
        testing::clickButton(dialog, "OKButton");
        EXPECT_TRUE(dialog.isVisible());
        testing::clickButton(dialog, "CancelButton");
    }));
    ui->verify();
}

TEST_F(ProcedureExecutionTest, WithoutTheSchemaRowsetNoDialogOpens) {
    engine->AddDbAlias("lite", makeSqliteFile("lite.db", {"CREATE TABLE t (v INTEGER)"}), "", "", "");
    openWindow("lite", false);
    window->con()->close();
    ui->expectMessage("The parameters of some_proc cannot be read from the data source.");
    EXPECT_FALSE(execute("some_proc", [](dlgExeProc& dialog) { dialog.hide(); }));
    ui->verify();
    ExecProc(*context, *window, "");  // nothing at all
}

TEST_F(ProcedureExecutionTest, MariaDbProcedureWithTwoSelectsAndAnUpdateGivesEveryResult) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::MariaDb);
    server = addServerAlias("maria", source);
    const std::string table = serverTableName("proc_rows");
    const std::string procedure = serverTableName("two_sets");
    cleanUp = {"DROP PROCEDURE IF EXISTS " + procedure, "DROP TABLE IF EXISTS " + table};
    run({cleanUp[0], cleanUp[1], "CREATE TABLE " + table + " (id integer, v integer)",
         "INSERT INTO " + table + " VALUES (1, 10), (2, 20), (3, 30)",
         "CREATE PROCEDURE " + procedure + "(IN step integer) BEGIN SELECT id FROM " + table +
             " ORDER BY id; SELECT v FROM " + table + " WHERE id < 3 ORDER BY id; UPDATE " + table +
             " SET v = v + step; END"});
    openWindow("maria", false);
    ASSERT_EQ(window->con()->properties().item("Multiple Results").value.toInt32(), 1)
        << "MariaDB's driver reports multiple results";

    EXPECT_TRUE(execute(procedure, [&](dlgExeProc& dialog) {
        EXPECT_EQ(testing::rowLabels(dialog, true), (std::vector<std::string>{"step"}));
        testing::typeInto(dialog.InText(0), "5");
        testing::clickButton(dialog, "OKButton");
        EXPECT_EQ(dialog.Notes().text(), "Multiple results in base window");
        EXPECT_TRUE(dialog.Notes().isVisible());
        EXPECT_TRUE(dialog.CmdNext().isVisible());
        EXPECT_EQ(panel("ResCount"), "Result Count: 1 of 3");
        EXPECT_EQ(panel("general"), procedure);
        EXPECT_EQ(window->DataGridQuery().dataSource()->recordCount(), 3);
        const std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/screenshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString(folder + "/dlgExeProc-multiple-results.png")));
        testing::clickButton(dialog, "CmdNext");
        EXPECT_EQ(panel("ResCount"), "Result Count: 2 of 3");
        EXPECT_EQ(window->DataGridQuery().dataSource()->fields()[0].name(), "v");
        EXPECT_EQ(window->DataGridQuery().dataSource()->recordCount(), 2);
        testing::clickButton(dialog, "CmdNext");
        EXPECT_EQ(panel("ResCount"), "Result Count: 3 of 3");
        EXPECT_EQ(window->txtQResult().toPlainText(), "3 records affected.");
        // the button stays; the window has no further result
        ui->expectMessage("No next result");
        testing::clickButton(dialog, "CmdNext");
        testing::clickButton(dialog, "CancelButton");
    }));
    EXPECT_EQ(server->execute("SELECT SUM(v) FROM " + table)->fields()[0].value().toInt32(), 75);
    ui->verify();
}

// A procedure (not a function) of PostgreSQL runs as well; the server gives its input/output
// values as a row too.
TEST_F(ProcedureExecutionTest, PostgreSqlProcedureWithAnInOutParameter) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    const std::string schema =
        openPostgresWindow(source, {"CREATE PROCEDURE S.bump(IN step integer, INOUT n integer) LANGUAGE plpgsql AS "
                                    "$$ BEGIN n := n + step; END $$"});
    EXPECT_TRUE(execute(schema + ",bump", [&](dlgExeProc& dialog) {
        EXPECT_EQ(testing::rowLabels(dialog, true), (std::vector<std::string>{"step", "n"}));
        EXPECT_EQ(testing::rowLabels(dialog, false), (std::vector<std::string>{"n"}));
        testing::typeInto(dialog.InText(0), "2");
        testing::typeInto(dialog.InText(1), "40");
        testing::clickButton(dialog, "OKButton");
        EXPECT_EQ(dialog.OutText(0).text(), "42");
        EXPECT_EQ(dialog.Notes().text(), "Result recordset is in base window");
        EXPECT_EQ(window->DataGridQuery().dataSource()->fields()["n"].value().toInt32(), 42);
        testing::clickButton(dialog, "CancelButton");
    }));
    ui->verify();
}

// Names of the catalogue that would end themselves in the call (a function whose name goes on
// as "; drop table canary", a schema whose name does): each is called under its own name, and
// the canary stays. A plain function of the name the odd one begins with exists, so that the
// name written bare would run. psqlODBC lists no parameters of a function named so: its value
// comes back as a row in the window; the function of the odd schema has its return value.
TEST_F(ProcedureExecutionTest, PostgreSqlCatalogueNamesThatWouldEndThemselvesAreCalledAsNames) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    const std::string odd = "h8f() ; drop table S.canary; select * from S.h8f";
    const std::string schema =
        openPostgresWindow(source, {"CREATE TABLE S.canary (x integer)",
                                    "CREATE FUNCTION S.h8f() RETURNS integer LANGUAGE sql AS 'SELECT 1'",
                                    "CREATE FUNCTION S.\"" + odd + "\"() RETURNS integer LANGUAGE sql AS 'SELECT 7'"});
    const std::string canary = schema + ".canary";
    const std::string oddFunction = "h8f() ; drop table " + canary + "; select * from " + schema + ".h8f";
    const std::string oddSchema = schema + "; drop table " + canary + "; --";
    cleanUp.push_back("DROP SCHEMA IF EXISTS \"" + oddSchema + "\" CASCADE");
    run({cleanUp.back(), "CREATE SCHEMA \"" + oddSchema + "\"",
         "CREATE FUNCTION \"" + oddSchema + "\".h8f() RETURNS integer LANGUAGE sql AS 'SELECT 8'"});

    const std::pair<std::string, std::string> calls[] = {{schema + "," + oddFunction, "7"}, {oddSchema + ",h8f", "8"}};
    for (const auto& [pname, value] : calls) {
        EXPECT_TRUE(execute(pname, [&](dlgExeProc& dialog) {
            testing::clickButton(dialog, "OKButton");
            if (value == "8")  // its parameter is listed: the return value shows in the dialog
                EXPECT_EQ(dialog.OutText(0).text().toStdString(), value);
            else
                EXPECT_EQ(window->DataGridQuery().dataSource()->fields()[0].value().toString(), value);
            if (value == "7") {  // for review by eye: the odd name in the caption, at design and smallest size
                const std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/screenshots";
                std::filesystem::create_directories(folder);
                EXPECT_TRUE(dialog.grab().save(QString::fromStdString(folder + "/dlgExeProc-odd-name-design.png")));
                dialog.resize(dialog.minimumSize());
                EXPECT_TRUE(dialog.grab().save(QString::fromStdString(folder + "/dlgExeProc-odd-name-smallest.png")));
            }
            testing::clickButton(dialog, "CancelButton");
        }));
        EXPECT_NO_THROW(server->execute("SELECT COUNT(*) FROM " + canary)) << pname;
    }
    ui->verify();
}

TEST_F(ProcedureExecutionTest, MariaDbProcedureWhoseNameWouldEndItselfIsCalledAsAName) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::MariaDb);
    server = addServerAlias("maria", source);
    const std::string plain = serverTableName("p");
    const std::string canary = serverTableName("canary");
    const std::string odd = plain + "(); drop table " + canary + "; --";
    cleanUp = {"DROP PROCEDURE IF EXISTS `" + odd + "`", "DROP PROCEDURE IF EXISTS " + plain,
               "DROP TABLE IF EXISTS " + canary};
    run({cleanUp[0], cleanUp[1], cleanUp[2], "CREATE TABLE " + canary + " (x integer)",
         "CREATE PROCEDURE " + plain + "() BEGIN SELECT 1 AS v; END",
         "CREATE PROCEDURE `" + odd + "`() BEGIN SELECT 7 AS v; END"});
    openWindow("maria", false);
    EXPECT_TRUE(execute(odd, [&](dlgExeProc& dialog) {
        testing::clickButton(dialog, "OKButton");
        EXPECT_EQ(window->DataGridQuery().dataSource()->fields()["v"].value().toInt32(), 7);
        testing::clickButton(dialog, "CancelButton");
    }));
    EXPECT_NO_THROW(server->execute("SELECT COUNT(*) FROM " + canary));
    ui->verify();
}

// MariaDB's driver takes exact numbers as text too: a word for a DECIMAL or DOUBLE argument is
// refused by name before the call.
TEST_F(ProcedureExecutionTest, MariaDbWordForANumberArgumentIsRefusedByName) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::MariaDb);
    server = addServerAlias("maria", source);
    const std::string procedure = serverTableName("priced");
    cleanUp = {"DROP PROCEDURE IF EXISTS " + procedure};
    run({cleanUp[0], "CREATE PROCEDURE " + procedure +
                         "(IN amount DECIMAL(10,2), IN rate DOUBLE, OUT net DECIMAL(10,2)) "
                         "BEGIN SET net = amount * (1 - rate); END"});
    openWindow("maria", false);
    EXPECT_TRUE(execute(procedure, [&](dlgExeProc& dialog) {
        for (const auto& [amount, rate, refused] : {std::tuple{"five", "0.5", "amount"}, {"10", "five", "rate"}}) {
            testing::typeInto(dialog.InText(0), amount);
            testing::typeInto(dialog.InText(1), rate);
            ui->expectMessage(std::string("Type mismatch in parameter ") + refused +
                              ": \"five\" is no value of its type.");
            testing::clickButton(dialog, "OKButton");
            ui->verify();
        }
        testing::typeInto(dialog.InText(0), "10");
        testing::typeInto(dialog.InText(1), "0.5");
        testing::clickButton(dialog, "OKButton");
        EXPECT_EQ(dialog.OutText(0).text(), "5.00");
        testing::clickButton(dialog, "CancelButton");
    }));
    ui->verify();
}

TEST_F(ProcedureExecutionTest, MariaDbProcedureWithOutAndInOutParameters) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::MariaDb);
    server = addServerAlias("maria", source);
    const std::string procedure = serverTableName("scale_it");
    cleanUp = {"DROP PROCEDURE IF EXISTS " + procedure};
    run({cleanUp[0], "CREATE PROCEDURE " + procedure +
                         "(IN factor integer, OUT doubled integer, INOUT total integer) "
                         "BEGIN SET doubled = factor * 2; SET total = total + factor; END"});
    openWindow("maria", false);
    EXPECT_TRUE(execute(procedure, [&](dlgExeProc& dialog) {
        runScaleIt(dialog);
        testing::clickButton(dialog, "CancelButton");
    }));
    ui->verify();
}

}  // namespace
}  // namespace tarnwick
