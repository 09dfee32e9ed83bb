/*
 * Drives the Add Alias dialog through its own boxes and buttons, with a scripted user interface
 * for its messages and a scripted chooser for its file dialogs. Each test gets a new dialog, a
 * temporary folder and three ODBC data sources added beforehand. The OK tests type values, press
 * OK and compare the message, the dialog's visibility and the fields it hands back. Expected
 * messages and file choices are queued before the click that needs them. The other tests cover the
 * list of data sources and the Browse buttons.
 */
#include "main/dlg_add_alias.h"

#include "main_window_fixture.h"

#include "common/framework/form_controls.h"
#include "common/framework/program_context.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "private_odbc_ini.h"
#include "test_services.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <filesystem>
#include <fstream>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// The dialog is made without a parent, so the fixture owns it through a plain pointer and must
// delete it itself.
class DlgAddAliasTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = makeTempFolder("add-alias");
        // An empty file is enough: the tests need a path that exists, not a readable database.
        std::ofstream(root + "/a.mdb") << "";
        // The sections are out of alphabetical order, so a sorted list cannot come merely from the
        // order of the file. They are added before the dialog is made because one test looks at
        // the list without pressing Refresh first.
        odbcIni.add(root, "[zeta]\nDriver=SQLite3\n\n[Alpha]\nDriver=SQLite3\n\n[beta]\nDriver=SQLite3\n");
        ui = std::make_shared<ScriptedUserInterface>();
        files = std::make_shared<ScriptedFileChooser>();
        context = std::make_unique<ProgramContext>(ui);
        context->fileDialog().setChooser(files);
        dialog = new DlgAddAlias(*context, nullptr);
        dialog->show();
    }
    void TearDown() override {
        // The dialog was built on a reference to the context, so it goes first.
        delete dialog;
        context.reset();
        ui->verify();
        odbcIni.restore();
        // With an error code, remove_all does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // The name must be that of a line edit in the dialog, as the result is dereferenced unchecked.
    QLineEdit& box(const char* name) const { return *dialog->findChild<QLineEdit*>(QLatin1String(name)); }
    void choose(const char* option) const { dialog->findChild<QRadioButton*>(QLatin1String(option))->setChecked(true); }
    void pressOk() const { clickButton(*dialog, "cmdOK"); }

    std::string root;
    UserOdbcIni odbcIni;
    std::shared_ptr<ScriptedUserInterface> ui;
    std::shared_ptr<ScriptedFileChooser> files;
    std::unique_ptr<ProgramContext> context;
    DlgAddAlias* dialog = nullptr;
};

// One press of OK. The fields from alias on are compared only when message is empty, so the
// refused cases leave them at their defaults.
struct OkCase {
    const char* what;
    int tab;
    std::vector<std::pair<const char*, const char*>> boxes;  // box name, text typed
    const char* option;                                      // option button chosen, or none
    // A null pointer and "" differ: null keeps what Refresh put in the box, while "" empties it,
    // which is how the "No datasource specified" case is reached.
    const char* dataSource;                                  // text of the DSN box, or none to leave it
    const char* message;                                     // "" when OK accepts
    const char* alias = "";
    const char* dsn = "";
    const char* database = "";
    const char* uid = "";
    const char* pwd = "";
};

const OkCase kOkCases[] = {
    {"only the current tab's name counts",
     1,
     {{"txtAliaName1", "odbcname"}, {"txtAliaName2", "File1"}, {"txtFileName", "{root}/a.mdb"}},
     nullptr,
     nullptr,
     "",
     "file1",
     "",
     "{root}/a.mdb",
     "",
     ""},
    {"a database text without a data source",
     0,
     {{"txtAliaName1", "x"}, {"txtDatabase", " orders "}},
     nullptr,
     "",
     "",
     "x",
     "",
     "orders",
     "",
     ""},
    {"the data source as shown, the name trimmed, user id and password as typed",
     0,
     {{"txtAliaName1", "  My Alias  "}, {"txtUID1", " sa "}, {"txtPWD1", " secret "}},
     nullptr,
     " dsn1 ",
     "",
     "my alias",
     " dsn1 ",
     "",
     " sa ",
     " secret "},
    {"after Refresh the first data source of the sorted list",
     0,
     {{"txtAliaName1", "r"}},
     nullptr,
     nullptr,
     "",
     "r",
     "(None)",
     "",
     "",
     ""},
    {"a text folder",
     2,
     {{"txtAliaName3", "t"}, {"txtDirName", " /data/in "}},
     "OptionTXT",
     nullptr,
     "",
     "t",
     "",
     "/data/in/*.txt",
     "",
     ""},
    {"a dBase folder",
     2,
     {{"txtAliaName3", "d"}, {"txtDirName", "/data/in"}},
     "OptionDbase",
     nullptr,
     "",
     "d",
     "",
     "/data/in/*.dbf",
     "",
     ""},
    {"a Paradox folder, its user id and password kept as typed",
     2,
     {{"txtAliaName3", "p"}, {"txtDirName", "/data/in"}, {"txtUID3", " u "}, {"txtPWD3", " p "}},
     "OptionParadox",
     nullptr,
     "",
     "p",
     "",
     "/data/in",
     " u ",
     " p "},
    {"no alias name", 0, {{"txtAliaName1", "   "}}, nullptr, nullptr, "Dbalias name is a must"},
    {"no data source", 0, {{"txtAliaName1", "n"}, {"txtDatabase", "  "}}, nullptr, "", "No datasource specified"},
    {"no file", 1, {{"txtAliaName2", "n"}}, nullptr, nullptr, "Database file not specified"},
    {"a SQLite file that is not there",
     1,
     {{"txtAliaName2", "n"}, {"txtFileName", " {root}/gone.db "}},
     "OptionMDB",
     nullptr,
     "Database file {root}/gone.db does not exist"},
    {"no folder", 2, {{"txtAliaName3", "n"}}, nullptr, nullptr, "Directory for database files not specified"},
};

}  // namespace

TEST_F(DlgAddAliasTest, OkChecksTheCurrentTabAndHandsItsValuesBack) {
    // "{root}" in a case stands for the test's folder
    const auto inRoot = [&](std::string text) {
        // Replaces the first "{root}" only; 6 is its length. Spaces around it stay, so "
        // {root}/gone.db " still tests the trimming.
        if (const std::size_t at = text.find("{root}"); at != std::string::npos) text.replace(at, 6, root);
        return text;
    };
    for (const OkCase& item : kOkCases) {
        SCOPED_TRACE(item.what);
        // One dialog serves all cases, so the texts of the case before are cleared. Refresh then
        // sets the data source box back to its first entry, "(None)", which a case with a null
        // dataSource relies on.
        ClearTextControls(*dialog);
        clickButton(*dialog, "cmdRefresh");
        dialog->SSTab1().setCurrentIndex(item.tab);
        for (const auto& [name, text] : item.boxes) typeInto(box(name), QString::fromStdString(inRoot(text)));
        if (item.option) choose(item.option);
        if (item.dataSource) dialog->cboDSNList().setEditText(item.dataSource);
        // An accepted case leaves ok true and the dialog hidden; both are set back so that the
        // checks below speak of this press alone.
        dialog->ok = false;
        dialog->show();
        if (*item.message) ui->expectMessage(inRoot(item.message));
        pressOk();
        ui->verify();
        // A refused OK must leave the dialog open for correction; there are no values to compare,
        // so the case ends here.
        if (*item.message) {
            EXPECT_FALSE(dialog->ok);
            EXPECT_TRUE(dialog->isVisible());
            continue;
        }
        EXPECT_TRUE(dialog->ok);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->strAlias, item.alias);
        EXPECT_EQ(dialog->strDSN, item.dsn);
        EXPECT_EQ(dialog->strDatabase, inRoot(item.database));
        EXPECT_EQ(dialog->strUID, item.uid);
        EXPECT_EQ(dialog->strPWD, item.pwd);
        // After an accepted OK the name boxes of the other tabs must be empty. In the first case
        // "odbcname" was typed on tab 0 while tab 1 was current, so txtAliaName1 has to have been
        // cleared.
        for (const char* name : {"txtAliaName1", "txtAliaName2", "txtAliaName3"}) {
            // Tab 1 gives '1' + 1 = '2', hence "txtAliaName2", the one box that is skipped. The
            // cast turns the int sum back into a character.
            if (name != std::string("txtAliaName") + char('1' + item.tab)) {
                EXPECT_TRUE(box(name).text().isEmpty()) << name;
            }
        }
    }
}

// The SQLite3 driver makes a database file that is not there: OK says so before, and takes it;
// a file that is there is taken without a word.
TEST_F(DlgAddAliasTest, ASqliteDataSourcesMissingFileIsNamedAsOneItsDriverMakes) {
    // The first file is not there; the second was made by SetUp.
    for (const std::string& file : {root + "/fresh.db", root + "/a.mdb"}) {
        SCOPED_TRACE(file);
        ClearTextControls(*dialog);
        dialog->SSTab1().setCurrentIndex(0);
        typeInto(box("txtAliaName1"), "lite");
        // The section zeta names the SQLite3 driver, the kind of data source this message is
        // about.
        dialog->cboDSNList().setEditText("zeta");
        typeInto(box("txtDatabase"), QString::fromStdString(file));
        dialog->ok = false;
        dialog->show();
        // For a.mdb no message is queued, and OK must accept both files.
        if (file.ends_with("fresh.db"))
            ui->expectMessage("Database file " + file + " does not exist: the SQLite driver will make it, empty");
        pressOk();
        ui->verify();
        EXPECT_TRUE(dialog->ok);
        EXPECT_EQ(dialog->strDSN, "zeta");
        EXPECT_EQ(dialog->strDatabase, file);
    }
}

TEST_F(DlgAddAliasTest, TheDataSourcesOfThePrivateOdbcIniAreSortedWithNone) {
    const QStringList entries = comboItems(dialog->cboDSNList());
    // "(None)" and the three sections of SetUp make four; more are allowed.
    ASSERT_GE(entries.size(), 4);
    EXPECT_EQ(entries.front(), "(None)");
    EXPECT_EQ(dialog->cboDSNList().currentText(), "(None)");
    for (const char* name : {"Alpha", "beta", "zeta"}) EXPECT_TRUE(entries.contains(name)) << name;
    QStringList sorted = entries;
    // The sort must be stable: names that differ only in case compare equal, and an unstable sort
    // could swap them and report a difference that is none.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(entries, sorted);
    EXPECT_LT(entries.indexOf("Alpha"), entries.indexOf("beta"));
    // Refresh reads the list anew instead of adding to it
    clickButton(*dialog, "cmdRefresh");
    // An unchanged count shows that the old entries were dropped; adding to them would have
    // doubled the list.
    EXPECT_EQ(dialog->cboDSNList().count(), entries.size());
}

TEST_F(DlgAddAliasTest, BrowseFiltersByTheKindAndKeepsTheBoxWhenCancelled) {
    EXPECT_EQ(box("txtPWD1").echoMode(), QLineEdit::Password);
    EXPECT_EQ(box("txtPWD2").echoMode(), QLineEdit::Password);
    EXPECT_EQ(box("txtPWD3").echoMode(), QLineEdit::Password);

    dialog->SSTab1().setCurrentIndex(1);
    choose("OptionMDB");
    // The scripted answer to the next open dialog: a path stands for a file chosen, nullopt for
    // Cancel.
    files->expectOpen(QString("/data/lab.sqlite3"));
    clickButton(*dialog, "cmdBrowseFile");
    EXPECT_EQ(box("txtFileName").text(), "/data/lab.sqlite3");
    EXPECT_EQ(files->requests().back().filters, QStringList{"(*.mdb *.db *.sqlite *.sqlite3)"});
    choose("OptionXLS");
    files->expectOpen(std::nullopt);
    clickButton(*dialog, "cmdBrowseFile");
    EXPECT_EQ(box("txtFileName").text(), "/data/lab.sqlite3");
    // The cancelled request is recorded too, so the filter can be seen to follow the new option
    // although the box kept its text.
    EXPECT_EQ(files->requests().back().filters, QStringList{"(*.xls *.xlsx)"});

    dialog->SSTab1().setCurrentIndex(2);
    choose("OptionTXT");
    files->expectOpen(QString("/data/texts/orders.txt"));
    clickButton(*dialog, "cmdBrowse2");
    // The user picks a file, but the box takes its folder: "/data/texts/orders.txt" gives
    // "/data/texts".
    EXPECT_EQ(box("txtDirName").text(), "/data/texts");
    files->expectOpen(std::nullopt);
    clickButton(*dialog, "cmdBrowse2");
    EXPECT_EQ(box("txtDirName").text(), "/data/texts");
}
