/*
 * Drives the blob dialogs for the tests through their own widgets and checks the outcome in the
 * database and on disk. A test first picks a store, SQLite or PostgreSQL, which creates and fills
 * the tables; runItem then triggers a menu item and hands the dialog to the test's callback, where
 * choose, typeInto and expectRefusal act on it. The alias decides table names and whether server
 * tables are dropped at the end. The free functions make, write and read the files that are
 * transferred.
 */
#include "blob_tools_fixture.h"

#include "sample_blobs.h"

#include "records/blob_commands.h"
#include "records/dlg_blob_view.h"
#include "records/record_editor_entry.h"

#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "main/program_entries.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <filesystem>
#include <random>

namespace tarnwick::testing {

void BlobToolsFixture::SetUp() {
    RecordEditorFixture::SetUp();
    ProgramEntries entries;
    entries.doSaveBlobToFile = doSaveBlobToFile;
    entries.doLoadBlobFromFile = doLoadBlobFromFile;
    entries.ShowBlobViewer = ShowBlobViewer;
    main->setEntries(entries);
    context->fileDialog().setChooser(files);
    // The viewer's remembered choices outlive a dialog, so they are cleared here or one test would
    // open with another's.
    TheBlobViewStatus() = {};
    folder = makeTempFolder("blob-files");
}

void BlobToolsFixture::TearDown() {
    // Server tables outlast the test, so they are dropped while the base fixture can still run
    // statements.
    if (alias == "pg") {
        execute("DROP TABLE IF EXISTS " + store());
        execute("DROP TABLE IF EXISTS \"" + shelf() + "\"");
    }
    std::filesystem::remove_all(folder);
    files.reset();
    RecordEditorFixture::TearDown();
}

std::string BlobToolsFixture::shelf() const { return alias == "pg" ? serverTableName("Blob Shelf") : "blob shelf"; }

namespace {

// Ids count from 1, so data[0] is row 1. Bytes 00 ff as the second value give X'00ff' for SQLite
// and decode('00ff', 'hex') for the server, with 'row 2' and 'body 2' beside it.
std::vector<std::string> storeRows(const std::string& table, const std::vector<QByteArray>& data, bool server) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::string hex = data[i].toHex().toStdString();
        const std::string value = server ? "decode('" + hex + "', 'hex')" : "X'" + hex + "'";
        const std::string id = std::to_string(i + 1);
        rows.push_back("INSERT INTO " + table + " VALUES (" + id + ", 'row " + id + "', " + value + ", 'body " + id +
                       "')");
    }
    return rows;
}

}  // namespace

void BlobToolsFixture::useSqliteStore(const std::vector<QByteArray>& data) {
    std::vector<std::string> statements{
        "CREATE TABLE blob_store (id integer primary key, name varchar(40), data blob, "
        "body longtext)",
        "CREATE TABLE \"blob shelf\" (id integer primary key, data blob)",
        "INSERT INTO \"blob shelf\" VALUES (1, X'00')"};
    for (const std::string& row : storeRows("blob_store", data, false)) statements.push_back(row);
    useSqlite(statements);
}

void BlobToolsFixture::useServerStore(const DataSource& source, const std::vector<QByteArray>& data) {
    usePostgres(source);
    // Clears what an interrupted run may have left, since CREATE TABLE fails on an existing name.
    execute("DROP TABLE IF EXISTS " + store());
    execute("DROP TABLE IF EXISTS \"" + shelf() + "\"");
    execute("CREATE TABLE " + store() + " (id integer primary key, name varchar(40), data bytea, body text)");
    // PostgreSQL folds unquoted names to lower case; the quotes keep the capitals and the blank.
    execute("CREATE TABLE \"" + shelf() + "\" (id integer primary key, \"Data\" bytea)");
    execute("INSERT INTO \"" + shelf() + "\" VALUES (1, '\\x00')");
    for (const std::string& row : storeRows(store(), data, true)) execute(row);
}

bool BlobToolsFixture::runItem(const char* item, const char* dialogName, const std::function<void(QDialog&)>& act) {
    // Must be set up before the trigger below, which does not return until the modal dialog
    // closes.
    WhenShown shown(dialogName, [&](QWidget& window) {
        auto& dialog = dynamic_cast<QDialog&>(window);
        QApplication::setActiveWindow(&dialog);
        act(dialog);
        // A dialog the callback left open is cancelled, otherwise the trigger would keep waiting.
        if (dialog.isVisible()) clickButton(dialog, "CancelButton");
    });
    QAction* action = main->findChild<QAction*>(item);
    EXPECT_TRUE(action && action->isEnabled()) << item;
    if (action) action->trigger();
    return shown.fired();
}

void BlobToolsFixture::choose(QDialog& dialog, const char* listName, const QString& entry) {
    auto& list = findWidget<QComboBox>(dialog, listName);
    const int index = list.findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString() << " in " << listName;
    list.setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so it is
    // emitted by hand.
    emit list.activated(index);
}

QStringList BlobToolsFixture::entries(QDialog& dialog, const char* listName) {
    return comboItems(findWidget<QComboBox>(dialog, listName));
}

void BlobToolsFixture::typeInto(QDialog& dialog, const char* boxName, const QString& text) {
    QWidget& box = findWidget<QWidget>(dialog, boxName);
    if (auto* line = qobject_cast<QLineEdit*>(&box)) {
        line->selectAll();
        // The first typed key replaces the selection; empty text types none, so Delete clears the
        // box.
        if (text.isEmpty()) QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, text);
    } else {
        auto& edit = dynamic_cast<QPlainTextEdit&>(box);
        edit.selectAll();
        // Each line break becomes a Return key: "a\nb" is typed as a, Return, b.
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(&edit, Qt::Key_Return);
            QTest::keyClicks(&edit, lines[i]);
        }
        if (text.isEmpty()) QTest::keyClick(&edit, Qt::Key_Delete);
    }
}

void BlobToolsFixture::expectRefusal(QDialog& dialog, const char* buttonName, const std::string& message) {
    // Announced before the click, because the message appears during it.
    ui->expectMessage(message);
    clickButton(dialog, buttonName);
    EXPECT_TRUE(dialog.isVisible()) << message;
}

std::string BlobToolsFixture::storedLength(const std::string& tableName, const std::string& column, int id) {
    // Quoted names let this reach the table with a blank and the column "Data".
    return valueOf("SELECT length(\"" + column + "\") FROM \"" + tableName + "\" WHERE id = " + std::to_string(id));
}

QByteArray fileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // A missing file and an empty one both give an empty result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    file.write(bytes);
}

QByteArray noiseBytes(int count) {
    // The fixed seed yields the same bytes on each run, so a failure can be repeated.
    std::mt19937 generator(62);
    QByteArray bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

}  // namespace tarnwick::testing
