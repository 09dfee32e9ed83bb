// Save Blob To File and Load Blob From File, started from the main window's menu items and
// driven through their dialog, on a SQLite file and on the PostgreSQL server.
#include "blob_tools_fixture.h"
#include "sample_blobs.h"

#include "records/dlg_blob_file2.h"

#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick::testing {
namespace {

constexpr int kMegabyte = 1 << 20;

// The store's data values, made when a test runs (the picture formats need the application).
std::vector<QByteArray> storeData() { return {pdfBytes(), gifBytes(), pictureBytes("PNG", Qt::red)}; }

// Every choice the dialog shows: the entries of its lists, what each list and box holds.
QStringList choicesOf(QDialog& dialog) {
    QStringList shown;
    for (const char* name : {"AliasCmb", "DbTables", "ColLongVar"}) {
        const auto& list = findWidget<QComboBox>(dialog, name);
        shown << comboItems(list).join('|') << list.currentText();
    }
    shown << findWidget<QPlainTextEdit>(dialog, "ConditionText").toPlainText()
          << findWidget<QLineEdit>(dialog, "FileNameText").text();
    return shown;
}

class BlobFileTransferTest : public BlobToolsFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        BlobToolsFixture::SetUp();
        if (std::string(GetParam()) == "lite") {
            useSqliteStore(storeData());
        } else {
            TARNWICK_REQUIRE_SOURCE(postgres, Server::Postgres);
            useServerStore(postgres, storeData());
        }
    }

    // The dialog's lists chosen as the user does, the condition and the file typed.
    void fill(QDialog& dialog, const std::string& table, const std::string& column, const QString& condition,
              const std::string& file) {
        choose(dialog, "AliasCmb", QString::fromStdString(alias));
        choose(dialog, "DbTables", QString::fromStdString(table));
        choose(dialog, "ColLongVar", QString::fromStdString(column));
        typeInto(dialog, "ConditionText", condition);
        typeInto(dialog, "FileNameText", QString::fromStdString(file));
    }

    bool save(const std::string& table, const std::string& column, const QString& condition, const std::string& file) {
        return runItem("mnySaveBlob", "DlgBlobFile2", [&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Save Blob To File");
            fill(dialog, table, column, condition, file);
            clickButton(dialog, "OKButton");
            EXPECT_FALSE(dialog.isVisible());
        });
    }
};

// A megabyte loaded into the one row the condition selects (the file chosen through "..."),
// then saved back byte for byte with a condition of two lines; the other rows keep theirs.
TEST_P(BlobFileTransferTest, MegabyteRoundTripChangesOnlyTheSelectedRow) {
    const QByteArray big = noiseBytes(kMegabyte);
    const std::string source = folder + "/big.bin";
    writeFile(source, big);
    files->expectOpen(QString::fromStdString(source));
    ui->expectMessage("The file " + source + " was loaded into data of 1 row of " + store() + ".");
    ASSERT_TRUE(runItem("mnuLoadBlob", "DlgBlobFile2", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Load Blob From File");
        EXPECT_EQ(entries(dialog, "ColLongVar"), QStringList{});
        fill(dialog, store(), "data", "id = 2", "");
        EXPECT_EQ(entries(dialog, "ColLongVar"), (QStringList{"data", "body"}));
        clickButton(dialog, "Command1");
        EXPECT_EQ(findWidget<QLineEdit>(dialog, "FileNameText").text().toStdString(), source);
        look(dialog, ("blob-file2-" + alias).c_str());
        clickButton(dialog, "OKButton");
    }));
    EXPECT_EQ(storedLength(store(), "data", 2), std::to_string(kMegabyte));
    EXPECT_EQ(storedLength(store(), "data", 1), std::to_string(storeData()[0].size()));
    EXPECT_EQ(storedLength(store(), "data", 3), std::to_string(storeData()[2].size()));

    const std::string saved = folder + "/saved.bin";
    ui->expectMessage("The value of data was saved to " + saved + ".");
    ASSERT_TRUE(save(store(), "data", "name = 'row 2'\nAND id = 2", saved));
    EXPECT_TRUE(fileBytes(saved) == big);
    ui->verify();
}

// A condition that selects no row: the user is told that nothing was loaded or saved, no row
// and no file changes, and the dialog stays open with every choice as it was, so that the
// condition corrected is all the next try needs.
TEST_P(BlobFileTransferTest, AConditionThatSelectsNoRowSaysSoAndKeepsTheChoices) {
    const std::string source = folder + "/source.bin";
    writeFile(source, "bytes");
    ASSERT_TRUE(runItem("mnuLoadBlob", "DlgBlobFile2", [&](QDialog& dialog) {
        fill(dialog, store(), "data", "id = 99", source);
        const QStringList chosen = choicesOf(dialog);
        expectRefusal(dialog, "OKButton",
                      "No row of " + store() + " meets the condition: the file was loaded into none.");
        EXPECT_EQ(choicesOf(dialog), chosen);
        for (int id = 1; id <= 3; ++id)
            EXPECT_EQ(storedLength(store(), "data", id), std::to_string(storeData()[id - 1].size())) << id;
        typeInto(dialog, "ConditionText", "id = 2");
        ui->expectMessage("The file " + source + " was loaded into data of 1 row of " + store() + ".");
        clickButton(dialog, "OKButton");
        EXPECT_FALSE(dialog.isVisible());
    }));
    EXPECT_EQ(storedLength(store(), "data", 2), "5");
    EXPECT_EQ(storedLength(store(), "data", 1), std::to_string(storeData()[0].size()));

    const std::string saved = folder + "/none.bin";
    ASSERT_TRUE(runItem("mnySaveBlob", "DlgBlobFile2", [&](QDialog& dialog) {
        fill(dialog, store(), "data", "id = 99", saved);
        const QStringList chosen = choicesOf(dialog);
        expectRefusal(dialog, "OKButton", "No row of " + store() + " meets the condition: nothing was saved.");
        EXPECT_EQ(choicesOf(dialog), chosen);
        EXPECT_EQ(fileBytes(saved), "");
        typeInto(dialog, "ConditionText", "id = 2");
        ui->expectMessage("The value of data was saved to " + saved + ".");
        clickButton(dialog, "OKButton");
        EXPECT_FALSE(dialog.isVisible());
    }));
    EXPECT_EQ(fileBytes(saved), "bytes");
    ui->verify();
}

// A table whose name holds a blank (on the server with capitals in it and in its column) is
// written quoted as its alias quotes names, both ways.
TEST_P(BlobFileTransferTest, TableNameWithABlankIsQuoted) {
    const std::string source = folder + "/picture.gif";
    writeFile(source, gifBytes());
    ui->expectMessage("The file " + source + " was loaded into " + shelfColumn() + " of 1 row of " + shelf() + ".");
    ASSERT_TRUE(runItem("mnuLoadBlob", "DlgBlobFile2", [&](QDialog& dialog) {
        fill(dialog, shelf(), shelfColumn(), "id = 1", source);
        clickButton(dialog, "OKButton");
    }));
    const std::string saved = folder + "/shelf.bin";
    ui->expectMessage("The value of " + shelfColumn() + " was saved to " + saved + ".");
    ASSERT_TRUE(save(shelf(), shelfColumn(), "id = 1", saved));
    EXPECT_TRUE(fileBytes(saved) == gifBytes());
    ui->verify();
}

INSTANTIATE_TEST_SUITE_P(Aliases, BlobFileTransferTest, ::testing::Values("lite", "pg"),
                         [](const auto& info) { return std::string(info.param); });

class BlobFileDialogTest : public BlobToolsFixture {
protected:
    void SetUp() override {
        BlobToolsFixture::SetUp();
        useSqliteStore(storeData());
    }

    // The menu item's dialog with blob_store's data column, the condition and the file, ended
    // with OK: done, it closes; not done, it stays open with the choices as they were (and is
    // then cancelled).
    enum class Outcome { Done, NotDone };
    bool submit(const char* item, const QString& condition, const std::string& file, Outcome outcome = Outcome::Done) {
        return runItem(item, "DlgBlobFile2", [&](QDialog& dialog) {
            choose(dialog, "AliasCmb", "lite");
            choose(dialog, "DbTables", "blob_store");
            typeInto(dialog, "ConditionText", condition);
            typeInto(dialog, "FileNameText", QString::fromStdString(file));
            const QStringList chosen = choicesOf(dialog);
            clickButton(dialog, "OKButton");
            EXPECT_EQ(dialog.isVisible(), outcome == Outcome::NotDone);
            if (dialog.isVisible()) {
                EXPECT_EQ(choicesOf(dialog), chosen);
            }
        });
    }
};

// OK's checks in their order, each keeping the dialog open: a table without long columns
// leaves the column list empty; choosing another alias refills the tables but keeps the
// columns; No to the blank condition keeps the dialog; a missing file to load is refused.
TEST_F(BlobFileDialogTest, OkChecksInOrder) {
    engine->AddDbAlias("second", makeSqliteFile("second.db", {"CREATE TABLE other_table (id integer)"}));
    ASSERT_TRUE(runItem("mnuLoadBlob", "DlgBlobFile2", [&](QDialog& dialog) {
        EXPECT_TRUE(context->openForms().Exists("DlgBlobFile2"));
        const auto expectOkSays = [&](const std::string& message) { expectRefusal(dialog, "OKButton", message); };
        expectOkSays("Must choose a DbAlias");
        choose(dialog, "AliasCmb", "lite");
        expectOkSays("Must choose a table");
        choose(dialog, "DbTables", "rec_items");
        EXPECT_TRUE(entries(dialog, "ColLongVar").isEmpty());
        expectOkSays("Must choose a long var column");
        choose(dialog, "DbTables", "blob_store");
        EXPECT_EQ(findWidget<QComboBox>(dialog, "ColLongVar").currentText(), "data");
        choose(dialog, "AliasCmb", "second");
        EXPECT_EQ(entries(dialog, "DbTables"), QStringList{"other_table"});
        EXPECT_EQ(entries(dialog, "ColLongVar"), (QStringList{"data", "body"}));
        expectOkSays("Must choose a table");
        choose(dialog, "AliasCmb", "lite");
        choose(dialog, "DbTables", "blob_store");
        expectOkSays("File Name should not be blank");
        const std::string missing = folder + "/missing.bin";
        typeInto(dialog, "FileNameText", QString::fromStdString(missing));
        typeInto(dialog, "ConditionText", "   ");
        ui->expectQuestion("Warning: no condition is geven. Continue?", ui::Answer::No);
        clickButton(dialog, "OKButton");
        EXPECT_TRUE(dialog.isVisible());
        ui->expectQuestion("Warning: no condition is geven. Continue?", ui::Answer::Yes);
        ui->expectQuestion("File " + missing + " does not exist.\r\nChoose retry to repeat or cancel to quit",
                           ui::Answer::Cancel);
        clickButton(dialog, "OKButton");
        EXPECT_TRUE(dialog.isVisible());
        // "..." stands beside the name box, as high as the box, and leaves it whole
        const QRect box = findWidget<QLineEdit>(dialog, "FileNameText").geometry();
        const QRect browse = findWidget<QPushButton>(dialog, "Command1").geometry();
        EXPECT_EQ(browse.top(), box.top());
        EXPECT_EQ(browse.bottom(), box.bottom());
        EXPECT_GT(browse.left(), box.right());
        // the name box is emptied by a cancelled file dialog
        files->expectOpen(std::nullopt);
        clickButton(dialog, "Command1");
        EXPECT_TRUE(findWidget<QLineEdit>(dialog, "FileNameText").text().isEmpty());
        look(dialog, "blob-file2-checks");
    }));
    EXPECT_FALSE(context->openForms().Exists("DlgBlobFile2"));
    EXPECT_EQ(storedLength("blob_store", "data", 1), std::to_string(storeData()[0].size()));
}

// Saving without a condition, after Yes, reads the column of the whole table (the engine
// writes its first value); declining to overwrite an existing file writes nothing, and a file
// that cannot be made is refused before the engine is asked; both keep the dialog open.
TEST_F(BlobFileDialogTest, BlankConditionOverwriteAndUnwritableFile) {
    const std::string saved = folder + "/whole.bin";
    ui->expectQuestion("Warning: no condition is geven. Continue?", ui::Answer::Yes);
    ui->expectMessage("The value of data was saved to " + saved + " (the first of 3 rows selected).");
    ASSERT_TRUE(submit("mnySaveBlob", "", saved));
    EXPECT_TRUE(fileBytes(saved) == storeData()[0]);

    writeFile(saved, "keep");
    ui->expectQuestion(saved + " exists already . Is it ok to overwrite this file?", ui::Answer::Cancel);
    ASSERT_TRUE(submit("mnySaveBlob", "id = 3", saved, Outcome::NotDone));
    EXPECT_EQ(fileBytes(saved), "keep");

    // the file check's own account of a folder that is not there, and its offer to retry
    ui->expectMessage("Path not found").expectMessage("Path not found76");
    ui->expectQuestion("Path not found", ui::Answer::Cancel);
    ASSERT_TRUE(submit("mnySaveBlob", "id = 3", folder + "/no-such-folder/out.bin", Outcome::NotDone));
}

// A failing transfer shows the engine's own message and nothing more, and keeps the dialog.
TEST_F(BlobFileDialogTest, EngineFailureShowsOnlyTheEnginesMessage) {
    ui->expectMessageContaining("no_such_column");
    ASSERT_TRUE(submit("mnySaveBlob", "no_such_column = 1", folder + "/failed.bin", Outcome::NotDone));
    const std::string source = folder + "/source.bin";
    writeFile(source, "bytes");
    ui->expectMessageContaining("no_such_column");
    ASSERT_TRUE(submit("mnuLoadBlob", "no_such_column = 1", source, Outcome::NotDone));
    EXPECT_EQ(storedLength("blob_store", "data", 1), std::to_string(storeData()[0].size()));
}

}  // namespace
}  // namespace tarnwick::testing
