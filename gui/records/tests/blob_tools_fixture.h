#pragma once
// The blob tools as the user starts them: the main window's Data Service items on a real
// engine, with the blob_store table (id, name, data blob, body long text) and a table whose
// name holds a blank, in a SQLite file ("lite") or on the PostgreSQL test server ("pg"). The
// dialogs are driven by their controls while they are shown modally.

#include "record_editor_fixture.h"

#include "common/testing/scripted_file_chooser.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDialog;

namespace tarnwick::testing {

class BlobToolsFixture : public RecordEditorFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // blob_store with the rows' data values, and "blob shelf" (id, data) with one row.
    void useSqliteStore(const std::vector<QByteArray>& data);
    void useServerStore(const DataSource& source, const std::vector<QByteArray>& data);
    std::string store() const { return table("blob_store"); }
    // The table with a blank in its name, unquoted; on the server its column is "Data".
    std::string shelf() const;
    std::string shelfColumn() const { return alias == "pg" ? "Data" : "data"; }

    // The main window's menu item; act drives the dialog of that name when it shows. False when
    // it did not show.
    bool runItem(const char* item, const char* dialogName, const std::function<void(QDialog&)>& act);

    // Chooses the entry as the user does (the list's click follows).
    static void choose(QDialog& dialog, const char* listName, const QString& entry);
    static QStringList entries(QDialog& dialog, const char* listName);
    static void typeInto(QDialog& dialog, const char* boxName, const QString& text);
    // The button refused with the message and left the dialog open.
    void expectRefusal(QDialog& dialog, const char* buttonName, const std::string& message);

    // The length of the row's value of the column, as the database tells it.
    std::string storedLength(const std::string& table, const std::string& column, int id);

    std::shared_ptr<ScriptedFileChooser> files = std::make_shared<ScriptedFileChooser>();
    std::string folder;  // a fresh folder for the test's files
};

// The bytes of the file.
QByteArray fileBytes(const std::string& path);
void writeFile(const std::string& path, const QByteArray& bytes);
// count bytes that repeat no short pattern.
QByteArray noiseBytes(int count);

}  // namespace tarnwick::testing
