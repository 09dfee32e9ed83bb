// The program holds its SQLite files through SQLite alone: after every operation that touches
// the application database or a SQLite alias, another process still sees the program's read
// locks on both files. A descriptor of such a file opened and closed anywhere in the process
// (a file check, a header read) would have dropped them, and another program could then write
// under a reader or delete the write-ahead log in use.

#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"
#include "core/catalogues/jet_db.h"
#include "core/copyplan/copy_plan.h"
#include "main/dlg_add_alias.h"
#include "main/form_main.h"
#include "main/workspace_commands.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "sqlite_locks.h"
#include "zelk/db_alias.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <fstream>

namespace tarnwick::testing {
namespace {

const char* const kItems = "CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20), picture BLOB)";

class SqliteFileLocksTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
        appDb = home + "/Zelk.mdb";
        // a user's file in WAL mode: every open connection keeps its read lock
        lab =
            makeSqliteFile("lab.db", {"PRAGMA journal_mode=WAL", kItems, "INSERT INTO items VALUES (1, 'one', NULL)"});
        spare = makeSqliteFile("spare.db", {kItems, "INSERT INTO items VALUES (2, 'two', NULL)"});
        main = &context->defaultInstance<FormMain>();
    }

    void expectLocksHeld(const std::string& after) const {
        SCOPED_TRACE("after " + after);
        EXPECT_TRUE(holdsSqliteReadLock(appDb)) << appDb;
        if (labOpen) {
            EXPECT_TRUE(holdsSqliteReadLock(lab)) << lab;
        }
    }

    // Add Alias on the file tab: Browse first, the file dialog listing the file's folder with
    // its files' kinds and then cancelled; the name and file then typed, and OK.
    void addFileAliasInDialog(const std::string& name, const std::string& file) {
        context->fileDialog().setInitDir(home);
        WhenShown browsing("CommonDialog1", [&](QWidget& shown) {
            auto* listing = shown.findChild<QFileSystemModel*>();
            ASSERT_NE(listing, nullptr);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    const QModelIndex kind = listing->index(QString::fromStdString(file), 2);
                    return kind.isValid() && !listing->data(kind).toString().isEmpty();
                },
                60000));
            saveLook(shown, "file-dialog-listing");
            static_cast<QDialog&>(shown).reject();
        });
        WhenShown dialog("DlgAddAlias", [&](QWidget& shown) {
            static_cast<DlgAddAlias&>(shown).SSTab1().setCurrentIndex(1);
            clickButton(shown, "cmdBrowseFile");
            QTest::keyClicks(shown.findChild<QLineEdit*>("txtAliaName2"), QString::fromStdString(name));
            QTest::keyClicks(shown.findChild<QLineEdit*>("txtFileName"), QString::fromStdString(file));
            clickButton(shown, "cmdOK");
        });
        main->workspace().doAddAlias();
        EXPECT_TRUE(dialog.fired());
        EXPECT_TRUE(browsing.fired());
    }

    // The window at its size and at its smallest, for review (build folder "screenshots").
    static void saveLook(QWidget& window, const QString& name) {
        const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(window.grab().save(folder + "/" + name + ".png"));
        window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.grab().save(folder + "/" + name + "-smallest.png"));
    }

    std::int32_t rowsOf(const std::string& table) {
        std::string query = "SELECT count(*) FROM " + table;
        return engine->SQLReadOne(query).toInt32();
    }

    std::string appDb, lab, spare;
    bool labOpen = false;
    FormMain* main = nullptr;
};

TEST_F(SqliteFileLocksTest, EveryOperationOnASqliteFileLeavesTheProgramsLocksInPlace) {
    expectLocksHeld("the engine's start");

    engine->AddDbAlias("lab", lab);
    engine->GetDbAlias("lab")->GetConnection()->execute("SELECT count(*) FROM items");
    labOpen = true;
    expectLocksHeld("adding a SQLite alias");

    addFileAliasInDialog("lab_again", lab);
    EXPECT_EQ(rowsOf("[lab_again].items"), 1);
    expectLocksHeld("browsing and adding in the Add Alias dialog");

    engine->AddDbAlias("spare", spare);
    std::int32_t task = 1, updated = 0, inserted = 0, deleted = 0;
    engine->TransferData("[lab].items(*id, name)", "[spare].items(*id, name)", task, updated, inserted, deleted);
    EXPECT_EQ(inserted, 1);
    expectLocksHeld("a transfer out of the alias");
    engine->TransferData("[spare].items(*id, name)", "[lab].items(*id, name)", task, updated, inserted, deleted);
    EXPECT_EQ(inserted, 1);
    expectLocksHeld("a transfer into the alias");

    const std::string picture = home + "/picture.bin";
    std::ofstream(picture, std::ios::binary) << "\x89PNG bytes";
    EXPECT_TRUE(engine->FileToBlob("UPDATE [lab].items SET picture = ? WHERE id = 1", picture));
    expectLocksHeld("a blob load");

    std::string query = "SELECT id, name FROM [lab].items";
    std::shared_ptr<ado::Recordset> result = engine->SQLRead(query);
    std::string message;
    EXPECT_TRUE(engine->SaveRecordsetToTable(result, "[lab].saved_items", message)) << message;
    EXPECT_EQ(rowsOf("[lab].saved_items"), 2);
    expectLocksHeld("saving a result as a table");

    CopyDatabase plan;
    plan.CopyDBInit("1");
    plan.srcAlias = "spare";
    plan.tgtAlias = "lab";
    auto table = std::make_shared<CopyTable>();
    table->Init(*engineRunner, plan, "items", true, true);
    table->name = "copied_items";
    plan.CopyTables.Add(table, table->name);
    plan.CloneTables(*engineRunner, home + "/copy.log", nullptr);
    EXPECT_EQ(rowsOf("[lab].copied_items"), 2);
    expectLocksHeld("a copy plan into the alias");

    {
        JetDB desktop;
        ASSERT_TRUE(desktop.DbOpen(lab, message)) << message;
        EXPECT_TRUE(desktop.AddQuery("named items", "SELECT name FROM items", message)) << message;
        EXPECT_NE(desktop.GetQueryList(message), nullptr) << message;
        EXPECT_TRUE(desktop.DbClose(message)) << message;
    }
    expectLocksHeld("the desktop query objects");
}

}  // namespace
}  // namespace tarnwick::testing
