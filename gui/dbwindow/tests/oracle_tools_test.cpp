/*
 * Tests how SQL*Plus is found and started from a window, and the dialog that lists invalid Oracle
 * objects. Small shell scripts take the place of the terminal and of SQL*Plus and write down what
 * they receive, which the tests then read from a temporary folder. A dialog is answered by a
 * WhenShown handler, which has to exist before the call that opens the dialog. The dictionary
 * tests need no Oracle server: SQLite tables carry the names of the Oracle views.
 */
#include "query_window_fixture.h"

#include "dbwindow/dlg_ora_bad_object.h"
#include "dbwindow/sql_plus.h"

#include "common/testing/recording_program.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "test_services.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

namespace tarnwick {
namespace {

using testing::comboItems;
using testing::ScopedEnvironment;
using testing::WhenShown;

// The stream is a temporary, so the file is written and closed before the next statement makes it
// executable.
void writeScript(const std::string& path, const std::string& text) {
    std::ofstream(path) << "#!/bin/sh\n" << text;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// A terminal and SQL*Plus that record what they get: the terminal its arguments, SQL*Plus its
// arguments, its environment, the connect script it was given and that script's mode.
class OracleToolsTest : public testing::QueryWindowFixture {
protected:
    void SetUp() override {
        QueryWindowFixture::SetUp();
        folder = testing::makeTempFolder("oracle");
        std::filesystem::create_directories(folder + "/bin");
        std::filesystem::create_directories(folder + "/home/bin");
        // Writes its arguments one per line, drops the first, which is the -e, and runs the rest
        // as a command. "$@" keeps arguments with blanks whole.
        writeScript(folder + "/bin/x-terminal-emulator",
                    "printf '%s\\n' \"$@\" > '" + folder + "/terminal.args'\nshift\nexec \"$@\"\n");
        // The search path holds the test's programs and the few the recording scripts run, never
        // the system folders: a terminal or SQL*Plus installed on the machine stays unseen.
        std::filesystem::create_directories(folder + "/tools");
        // The tools are looked up while the old search path still holds; after the change below
        // they could not be found.
        for (const char* tool : {"cat", "env", "stat"}) {
            const QString found = QStandardPaths::findExecutable(tool);
            ASSERT_FALSE(found.isEmpty()) << tool;
            std::filesystem::create_symlink(found.toStdString(), folder + "/tools/" + tool);
        }
        path = std::make_unique<ScopedEnvironment>("PATH", folder + "/bin:" + folder + "/tools");
        oracleHome = std::make_unique<ScopedEnvironment>("ORACLE_HOME", folder + "/home");
    }

    // The variables are restored in reverse order and before the base fixture takes down its part.
    // Resetting an empty pointer does nothing, so this also works when SetUp stopped early.
    void TearDown() override {
        oracleHome.reset();
        path.reset();
        QueryWindowFixture::TearDown();
    }

    // An argument that starts with @ names a script: its text and its mode are copied while
    // SQL*Plus runs, as the file is gone later. The mode is written last, so once it can be read
    // the other records are complete.
    void installSqlPlus(const std::string& where) {
        writeScript(where + "/sqlplus", "printf '%s\\n' \"$@\" > '" + folder + "/sqlplus.args'\nenv > '" + folder +
                                            "/sqlplus.env'\nfor a in \"$@\"; do case \"$a\" in @*) cat \"${a#@}\" > '" +
                                            folder + "/sqlplus.script'; stat -c %a \"${a#@}\" > '" + folder +
                                            "/sqlplus.mode';; esac; done\n");
    }

    std::string recorded(const char* name) const { return testing::fileContents(folder + "/" + name); }

    // Has a blank inside, to show that the connect line takes the password whole.
    static constexpr const char* kPassword = "t1ger s3cret";
    std::string folder;
    std::unique_ptr<ScopedEnvironment> path;
    std::unique_ptr<ScopedEnvironment> oracleHome;
};

TEST_F(OracleToolsTest, SqlPlusIsLookedForInTheOracleHomeThenOnThePath) {
    EXPECT_EQ(FindSqlPlus(), "");
    installSqlPlus(folder + "/bin");
    EXPECT_EQ(FindSqlPlus(), folder + "/bin/sqlplus");
    // The copy on the path is still there, so the changed answer shows that the Oracle home comes
    // first.
    installSqlPlus(folder + "/home/bin");
    EXPECT_EQ(FindSqlPlus(), folder + "/home/bin/sqlplus");
    // The name may be a pattern; a program that is in neither place gives an empty string.
    EXPECT_EQ(FindOracleProgram("sql*"), folder + "/home/bin/sqlplus");
    EXPECT_EQ(FindOracleProgram("tnsping"), "");
}

TEST_F(OracleToolsTest, WithoutSqlPlusTheEntryOpensNoDialog) {
    FormSubMain& form = openSqlite("ora", {"CREATE TABLE t (id INTEGER)"});
    // Closes a dialog that opens after all, so that the test fails instead of waiting for an
    // answer.
    WhenShown dialog("DlgRunOraScript", [](QWidget& shown) { shown.close(); });
    ui->expectMessage("Sorry, cannot find SQLPlus");
    action(form, "mnuSQLPlus").trigger();
    EXPECT_FALSE(dialog.fired());
}

// The dialog starts with the alias's logon and its data source's server; empty fields are named
// and keep it open; OK starts SQL*Plus in the terminal with no logon on any command line.
TEST_F(OracleToolsTest, RunScriptStartsSqlPlusWithTheLogonInAPrivateScript) {
    // psqlODBC's data source names its server under "Servername"
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    addServerAlias("ora", source);
    EXPECT_EQ(GetDsnServerName(source.name), "127.0.0.1");
    installSqlPlus(folder + "/home/bin");
    FormSubMain& form = openWindow("ora");
    const std::string file = folder + "/my 'first' script.sql";
    // Runs while the dialog is open and answers it three times: two incomplete tries that keep it
    // open, then a full one.
    WhenShown answer("DlgRunOraScript", [&](QWidget& dialog) {
        auto& user = testing::findWidget<QLineEdit>(dialog, "TextUser");
        auto& password = testing::findWidget<QLineEdit>(dialog, "TextPassword");
        EXPECT_EQ(user.text().toStdString(), source.user);
        EXPECT_EQ(password.text().toStdString(), source.password);
        EXPECT_EQ(password.echoMode(), QLineEdit::Password);
        EXPECT_EQ(testing::findWidget<QLineEdit>(dialog, "TextServer").text(), "127.0.0.1");
        // Blanks alone count as empty. Password and server are still filled in from the alias, so
        // the message names just the user and the file.
        user.setText("  ");
        ui->expectMessage("empty user name\r\nempty file name\r\n");
        testing::clickButton(dialog, "OKButton");
        EXPECT_TRUE(dialog.isVisible());
        password.clear();
        testing::findWidget<QLineEdit>(dialog, "TextServer").clear();
        ui->expectMessage("empty user name\r\nempty password\r\nempty server\r\nempty file name\r\n");
        testing::clickButton(dialog, "OKButton");

        // The blanks around the user are cut off, as the CONNECT line below shows, while the blank
        // inside the server name stays.
        user.setText(" scott ");
        password.setText(kPassword);
        testing::findWidget<QLineEdit>(dialog, "TextServer").setText("orcl east");
        testing::findWidget<QLineEdit>(dialog, "TextFile").setText(QString::fromStdString(file));
        testing::clickButton(dialog, "OKButton");
    });
    action(form, "mnuSQLPlus").trigger();
    ASSERT_TRUE(answer.fired());

    // The program runs outside this process, so its last record is polled for, up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorded("sqlplus.mode").empty(); }, 10000));
    const std::string terminalArgs = recorded("terminal.args");
    const std::string sqlplusArgs = recorded("sqlplus.args");
    // rfind with position 0 tests the start of the text. It ends at the @ because the script's own
    // name is not fixed.
    EXPECT_EQ(terminalArgs.rfind("-e\n" + folder + "/home/bin/sqlplus\n/nolog\n@", 0), 0u) << terminalArgs;
    // The second word of the password is searched for, so the check holds even where the value was
    // split at its blank.
    for (const std::string& seen : {terminalArgs, sqlplusArgs, recorded("sqlplus.env")})
        EXPECT_EQ(seen.find("s3cret"), std::string::npos) << seen;
    // The file name has blanks and single quotes, so it stands in double quotes after the @.
    EXPECT_EQ(recorded("sqlplus.script"),
              "CONNECT scott/" + std::string(kPassword) + "@orcl east\n@\"" + file + "\"\n");
    // Read and write for the owner and nothing for anybody else, as the script holds the password
    // in plain text.
    EXPECT_EQ(recorded("sqlplus.mode"), "600\n");

    // the connect script goes when SQL*Plus has ended
    const std::size_t at = sqlplusArgs.find("\n@");
    ASSERT_NE(at, std::string::npos) << sqlplusArgs;
    // Takes the path between the @ and the end of its line. With "/nolog\n@/x/y\n", at is 6, the
    // path starts at 8 and the next line break is at 12, so its length is 12 - 6 - 2 = 4.
    const std::string script = sqlplusArgs.substr(at + 2, sqlplusArgs.find('\n', at + 1) - at - 2);
    EXPECT_EQ(script.rfind(home + "/temp/", 0), 0u) << script;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(QString::fromStdString(script)); }, 10000)) << script;
}

TEST_F(OracleToolsTest, WithoutATerminalNoScriptIsLeftBehind) {
    installSqlPlus(folder + "/home/bin");
    // The search path holds the test's own folders alone, so with this script gone there is no
    // terminal to find.
    std::filesystem::remove(folder + "/bin/x-terminal-emulator");
    const SqlPlusRun run{folder + "/home/bin/sqlplus", "scott", kPassword, "orcl", "a.sql"};
    EXPECT_THROW(StartSqlPlus(context->watchedPrograms(), run, home + "/temp"), std::exception);
    // The script would hold the password, so a failed start must not leave it in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(home + "/temp"));
}

const std::vector<std::string> kDictionary{
    "CREATE TABLE USER_OBJECTS (OBJECT_NAME VARCHAR(30), OBJECT_TYPE VARCHAR(30), STATUS VARCHAR(10))",
    "INSERT INTO USER_OBJECTS VALUES ('PAY_PKG', 'PACKAGE', 'INVALID'), ('O''BRIEN', 'PROCEDURE', 'INVALID'), "
    "('ADD_ROW', 'PROCEDURE', 'INVALID'), ('OK_PROC', 'PROCEDURE', 'VALID'), ('V1', 'VIEW', 'INVALID')",
    "CREATE TABLE ALL_ERRORS (NAME VARCHAR(30), LINE INTEGER, POSITION INTEGER, TEXT VARCHAR(400))",
    "INSERT INTO ALL_ERRORS VALUES ('O''BRIEN', 7, 1, 'PLS-00103: second'), ('O''BRIEN', 3, 5, "
    "'PLS-00201: identifier ''X'' must be declared'), ('ADD_ROW', 1, 1, 'other')",
};

// Qt emits activated for a user's choice but not for setCurrentIndex, so it is emitted by hand. A
// failed assertion leaves this helper but not the test that called it.
void choose(QComboBox& combo, const QString& text) {
    const int index = combo.findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo.setCurrentIndex(index);
    emit combo.activated(index);
}

TEST_F(OracleToolsTest, InvalidObjectsAreListedByTypeWithTheirErrors) {
    openSqlite("dict", kDictionary);
    WhenShown answer("DlgOraBadObject", [&](QWidget& dialog) {
        auto& types = testing::findWidget<QComboBox>(dialog, "CmbType");
        auto& names = testing::findWidget<QComboBox>(dialog, "CmbName");
        auto& errors = testing::findWidget<QPlainTextEdit>(dialog, "TxtError");
        // Two invalid procedures give one entry for their type.
        EXPECT_EQ(comboItems(types), (QStringList{"PACKAGE", "PROCEDURE", "VIEW"}));
        EXPECT_EQ(types.currentIndex(), -1);
        choose(types, "PROCEDURE");
        EXPECT_EQ(comboItems(names), (QStringList{"ADD_ROW", "O'BRIEN"}));
        choose(names, "O'BRIEN");
        const QString expected =
            "LINE 3 POS 5: PLS-00201: identifier 'X' must be declared\r\nLINE 7 POS 1: PLS-00103: second\r\n";
        // The edit box gives its lines back with a plain \n, so the expected text is converted
        // before the comparison.
        EXPECT_EQ(errors.toPlainText(), QString(expected).replace("\r\n", "\n"));
        testing::clickButton(dialog, "CmdCopy");
        EXPECT_TRUE(QApplication::clipboard()->text().startsWith("LINE 3 POS 5: PLS-00201"));

        // a type whose objects were compiled meanwhile
        std::string compiled = "dict: UPDATE USER_OBJECTS SET STATUS='VALID' WHERE OBJECT_TYPE='PACKAGE'";
        // The part before the colon names the alias the statement runs on. PACKAGE stays in the
        // type list, which was filled earlier, so it can still be chosen below.
        engine->SQLWrite(compiled);
        ui->expectMessage("No invalid PACKAGE");
        choose(types, "PACKAGE");
        // The procedures listed before must not remain under a type that has none.
        EXPECT_EQ(names.count(), 0);
        testing::clickButton(dialog, "OKButton");
    });
    ShowInvalidObjects(*context, nullptr, "dict");
    EXPECT_TRUE(answer.fired());
}

TEST_F(OracleToolsTest, NoInvalidObjectOrAFailingDictionaryShowsNoDialog) {
    // An empty table gives the plain message. The second alias has no such table, so the read
    // itself fails, and its error text has to name the table.
    openSqlite("clean",
               {"CREATE TABLE USER_OBJECTS (OBJECT_NAME VARCHAR(30), OBJECT_TYPE VARCHAR(30), STATUS VARCHAR(10))"});
    openSqlite("nodict", {"CREATE TABLE t (id INTEGER)"});
    WhenShown dialog("DlgOraBadObject", [](QWidget& shown) { shown.close(); });
    ui->expectMessage("No invalid object");
    ShowInvalidObjects(*context, nullptr, "clean");
    ui->expectMessageContaining("USER_OBJECTS");
    ShowInvalidObjects(*context, nullptr, "nodict");
    EXPECT_FALSE(dialog.fired());
}

}  // namespace
}  // namespace tarnwick
