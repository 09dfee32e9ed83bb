// The record browser on real results, opened by the main window's "Record Browser" command and
// driven through its controls: the window around the record, the key chooser, record picks,
// the BLOB/CLOB area and the copy tools.
#include "record_editor_fixture.h"
#include "recording_desktop.h"
#include "sample_blobs.h"

#include "records/dlg_do_zo_doreri.h"
#include "records/key_chooser.h"
#include "records/record_browser_tools.h"
#include "records/record_editor_entry.h"

#include "common/framework/form_conventions.h"
#include "common/results/data_grid.h"
#include "common/testing/recording_program.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "controls/draggable_text.h"
#include "controls/record_grid_helpers.h"
#include "controls/scrolled_window.h"
#include "main/program_entries.h"
#include "test_services.h"

#include "ado/recordset.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace tarnwick::testing {
namespace {

const QByteArray kGif = gifBytes();
const QByteArray kPdf = pdfBytes();
// the ground of the image frame's "no image" placeholder
const QColor kNoImageBackground(0xf0, 0xf0, 0xf0);

std::string notes(int record) { return "notes of record " + std::to_string(record) + " " + std::string(600, 'n'); }

// rec_media: two ordinary fields and five long ones; record 2 has no photo. rec_ab: a record
// with A = 1 and B empty. rec_eight: eight long fields.
std::vector<std::string> mediaTables() {
    std::vector<std::string> statements{
        "CREATE TABLE rec_media (a integer primary key, b varchar(20), photo blob, thumb blob, scan blob, notes "
        "longtext, "
        "clip blob)",
        "CREATE TABLE rec_ab (A integer, B varchar(10))", "INSERT INTO rec_ab VALUES (1, '')",
        "CREATE TABLE rec_eight (k integer primary key, l1 blob, l2 blob, l3 blob, l4 blob, l5 blob, l6 blob, l7 blob, "
        "l8 blob)",
        "INSERT INTO rec_eight VALUES (1, X'01', X'02', X'03', X'04', X'05', X'06', X'07', X'08')"};
    // rec_wide: more fields than any screen shows, and one long field
    std::string wide = "CREATE TABLE rec_wide (k integer primary key";
    for (int i = 1; i <= 80; ++i) wide += ", f" + std::to_string(i) + " integer";
    statements.push_back(wide + ", pic blob)");
    statements.push_back("INSERT INTO rec_wide (k, f1) VALUES (1, 1)");
    const std::string photo[] = {hexLiteral(pictureBytes("PNG", Qt::red)), "NULL",
                                 hexLiteral(pictureBytes("PNG", Qt::green))};
    for (int record = 1; record <= 3; ++record)
        statements.push_back("INSERT INTO rec_media VALUES (" + std::to_string(record) + ", 'row " +
                             std::to_string(record) + "', " + photo[record - 1] + ", " + hexLiteral(kGif) + ", " +
                             hexLiteral(exifJpeg()) + ", '" + notes(record) + "', " + hexLiteral(kPdf) + ")");
    return statements;
}

class RecordBrowserTest : public RecordEditorFixture {
protected:
    void SetUp() override {
        RecordEditorFixture::SetUp();
        ProgramEntries entries;
        entries.ShowRecordEditor = ShowRecordEditor;
        entries.ShowRecordBrowser = ShowRecordBrowser;
        main->setEntries(entries);
        useSqlite(mediaTables());
    }

    ado::Recordset& mainResult() { return *main->DataGridQuery().dataSource(); }

    // The main window's "Record Browser" command on the statement's result (the one shown when
    // the statement is empty); act drives the
    // browser, and Exit closes it when act left it open.
    bool browse(const std::string& statement, const std::function<void(DlgDoZoDoreri&)>& act) {
        if (!statement.empty()) showInMain(statement);
        WhenShown shown("DlgDoZoDoreri", [&](QWidget& window) {
            auto& browser = dynamic_cast<DlgDoZoDoreri&>(window);
            QApplication::setActiveWindow(&browser);
            act(browser);
            if (browser.isVisible()) clickButton(browser, "CmdExit");
        });
        main->Toolbar1().findChild<QAction*>("RiRoro")->trigger();
        return shown.fired();
    }

    // photo typed as the only image, the other long fields left untyped: photo is the main image.
    void choosePhotoAsMainImage(DlgDoZoDoreri& browser) {
        setType(browser, 0, "image");
        ui->expectQuestion(
            "The types of 4 blob fields are not given yet. A Blob filed of unknown type will not "
            "show up in the browser. Is this OK?",
            ui::Answer::Yes);
        clickButton(browser, "cmdLonVarOK");
        EXPECT_EQ(browser.MainImageField(), "photo");
    }
    static QColor shownColour(DlgDoZoDoreri& browser) {
        return browser.controls().Image1().pixmap().toImage().pixelColor(2, 2);
    }

    static void setType(DlgDoZoDoreri& browser, int row, const QString& type) {
        QComboBox& box = browser.controls().LongVarType(row);
        box.setCurrentIndex(box.findText(type));
        emit box.activated(box.currentIndex());
    }
    static void pick(DlgDoZoDoreri& browser, int record) {
        DataGrid& records = browser.controls().SelectionGrid();
        QTest::mouseClick(records.viewport(), Qt::LeftButton, {},
                          records.visualRect(records.model()->index(record, 0)).center());
    }
    static QListWidgetItem& listItem(DlgDoZoDoreri& browser, const QString& name) {
        const auto found = browser.controls().LongVarListView().findItems(name, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << name.toStdString();
        return *found.front();
    }
    static void clickItem(DlgDoZoDoreri& browser, const QString& name) {
        QListWidget& list = browser.controls().LongVarListView();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(&listItem(browser, name)).center());
    }
    static QStringList listed(DlgDoZoDoreri& browser) {
        QStringList names;
        for (int i = 0; i < browser.controls().LongVarListView().count(); ++i)
            names << browser.controls().LongVarListView().item(i)->text();
        return names;
    }
};

// No long field: the BLOB/CLOB area is gone and the buttons and the window move up by the
// list's height + 300; Exit puts the result back on its record, the close box does not.
TEST_F(RecordBrowserTest, ResultWithoutLongFieldsHidesTheBlobAreaAndExitRestoresTheRecord) {
    ASSERT_TRUE(browse("SELECT * FROM rec_items ORDER BY id", [&](DlgDoZoDoreri& browser) {
        for (const char* hidden : {"LongVarFrame", "ImageFrame", "cmdSwitch", "LongVarListView", "BlobLabel"})
            EXPECT_TRUE(findWidget<QWidget>(browser, hidden).isHidden()) << hidden;
        EXPECT_EQ(twipGeometry(findWidget<QPushButton>(browser, "CmdExit")).top, 1320 - 615 - 300);
        // the window follows its field grid and then loses the list's room
        const TwipRect grid = twipGeometry(browser.controls().Fg1());
        EXPECT_NEAR(pixelsToTwips(browser.height()), grid.bottom() + (8010 - 2880 - 3375) - 915, 30);
        EXPECT_EQ(shownColumns(browser.controls().SelectionGrid()), QStringList{"id"});
        EXPECT_TRUE(browser.controls().Frame3().isHidden());
        look(browser, "browser-smallest");
        pick(browser, 2);
        EXPECT_EQ(GetGridCell(browser.controls().Fg1(), 1, 1), "plum");
    }));
    EXPECT_EQ(mainResult().fields().item("name").value().toString(), "apple");

    ASSERT_TRUE(browse("SELECT * FROM rec_items ORDER BY id", [&](DlgDoZoDoreri& browser) {
        pick(browser, 3);
        browser.close();
    }));
    EXPECT_EQ(mainResult().fields().item("name").value().toString(), "fig");
}

// Keys unknown: the chooser covers the selection grid; OK with nothing ticked goes back to the
// explanation, with ticks it shows those columns. One ordinary field among long ones is the key.
TEST_F(RecordBrowserTest, KeyChooserAndTheSingleKeyGuess) {
    ASSERT_TRUE(browse("SELECT * FROM rec_items_nokey", [&](DlgDoZoDoreri& browser) {
        KeyChooser& chooser = browser.controls().Frame3();
        EXPECT_TRUE(chooser.isVisible());
        EXPECT_EQ(chooser.Text3().toPlainText().split('\n').size(), 6);
        EXPECT_TRUE(shownColumns(browser.controls().SelectionGrid()).isEmpty());
        clickButton(chooser, "cmdDoKey");
        EXPECT_EQ(chooser.cmdDoKey().text(), "OK");
        EXPECT_EQ(chooser.Check2(5).text(), "stamp");
        EXPECT_TRUE(chooser.Check2(6).isHidden());
        clickButton(chooser, "cmdDoKey");
        EXPECT_EQ(chooser.cmdDoKey().text(), "Help Me");
        EXPECT_TRUE(chooser.isVisible());
        clickButton(chooser, "cmdDoKey");
        chooser.Check2(1).setChecked(true);
        clickButton(chooser, "cmdDoKey");
        EXPECT_TRUE(chooser.isHidden());
        EXPECT_EQ(shownColumns(browser.controls().SelectionGrid()), QStringList{"name"});
    }));
    ASSERT_TRUE(browse("SELECT notes, b, photo FROM rec_media", [&](DlgDoZoDoreri& browser) {
        EXPECT_TRUE(browser.controls().Frame3().isHidden());
        EXPECT_EQ(shownColumns(browser.controls().SelectionGrid()), QStringList{"b"});
    }));
}

// The type frame: one row per long field, the singular question when one is left untyped (No
// keeps the frame), three images offer the chooser, the main image shows, list items mark a
// NULL of the current record, and a record without a photo shows the placeholder.
TEST_F(RecordBrowserTest, TypeFrameChooserMainImageAndNullPhoto) {
    ASSERT_TRUE(browse("SELECT * FROM rec_media ORDER BY a", [&](DlgDoZoDoreri& browser) {
        EXPECT_TRUE(browser.controls().LongVarFrame().isVisible());
        look(browser, "browser-design");
        EXPECT_TRUE(browser.controls().ImageFrame().isHidden());
        EXPECT_EQ(browser.controls().LongVarName(4).text(), "clip");
        EXPECT_TRUE(browser.controls().LongVarName(5).isHidden());
        const float rowHeight = twipGeometry(browser.controls().LongVarName(0)).height;
        EXPECT_NEAR(twipGeometry(browser.controls().LongVarScrollWin()).height, rowHeight * 5 * 1.1F, 15);

        setType(browser, 0, "image");
        setType(browser, 1, "image");
        setType(browser, 2, "image");
        setType(browser, 3, "text");
        ui->expectQuestion(
            "The type of 1 blob field is not given yet. A Blob filed of unknown type will not show "
            "up in the browser. Is this OK?",
            ui::Answer::No);
        clickButton(browser, "cmdLonVarOK");
        EXPECT_TRUE(browser.controls().LongVarFrame().isVisible());

        WhenShown other("DlgOtherBlobType", [this](QWidget& dialog) {
            look(dialog, "other-blob-type");
            QTest::keyClicks(&findWidget<QLineEdit>(dialog, "Text1"), " pdf ");
            clickButton(dialog, "OKButton");
        });
        setType(browser, 4, "other");
        EXPECT_TRUE(other.fired());
        WhenShown chooser("DlgChooseImage", [this](QWidget& dialog) {
            look(dialog, "choose-image");
            EXPECT_TRUE(findWidget<QRadioButton>(dialog, "Option1(0)").isChecked());
            EXPECT_EQ(findWidget<QRadioButton>(dialog, "Option1(2)").text(), "scan");
            EXPECT_EQ(dialog.findChildren<QRadioButton*>().size(), 3);
            clickButton(dialog, "OKButton");
        });
        clickButton(browser, "cmdLonVarOK");
        EXPECT_TRUE(chooser.fired());
        EXPECT_TRUE(browser.controls().LongVarFrame().isHidden());
        EXPECT_EQ(browser.controls().ImageFrame().title(), "photo");
        EXPECT_TRUE(browser.controls().ImageFrame().isVisible());
        EXPECT_EQ(listed(browser), (QStringList{"photo", "thumb", "scan", "notes", "clip"}));
        EXPECT_EQ(DlgDoZoDoreri::iconKey(listItem(browser, "notes")), "text");
        EXPECT_EQ(browser.controls().Image1().pixmap().toImage().pixelColor(2, 2), QColor(Qt::red));
        look(browser, "browser-main-image");

        // a record whose photo is NULL shows "no image" in the frame, without a message box
        pick(browser, 1);
        EXPECT_EQ(GetGridCell(browser.controls().Fg1(), 1, 1), "row 2");
        EXPECT_EQ(browser.controls().Image1().pixmap().toImage().pixelColor(2, 2), kNoImageBackground);
        look(browser, "browser-no-image");
        pick(browser, 2);
        EXPECT_EQ(browser.controls().Image1().pixmap().toImage().pixelColor(2, 2), QColor(Qt::green));

        clickButton(browser, "cmdSwitch");
        EXPECT_EQ(browser.controls().cmdSwitch().text(), "Text On Top");
        clickButton(browser, "cmdSwitch");
        EXPECT_EQ(browser.controls().cmdSwitch().text(), "Image On Top");
        EXPECT_EQ(browser.controls().cmdSwitch().toolTip(), "place image above text");
    }));
}

// A record whose photo is NULL when OK is pressed: its list item is grey and does nothing.
TEST_F(RecordBrowserTest, NullItemIsMarkedAndIgnored) {
    ASSERT_TRUE(browse("SELECT * FROM rec_media ORDER BY a", [&](DlgDoZoDoreri& browser) {
        pick(browser, 1);
        setType(browser, 0, "image");
        setType(browser, 3, "text");
        ui->expectQuestion(
            "The types of 3 blob fields are not given yet. A Blob filed of unknown type will not "
            "show up in the browser. Is this OK?",
            ui::Answer::Yes);
        clickButton(browser, "cmdLonVarOK");  // the NULL photo: "no image", without a message box
        EXPECT_EQ(browser.controls().Image1().pixmap().toImage().pixelColor(2, 2), kNoImageBackground);
        EXPECT_EQ(DlgDoZoDoreri::iconKey(listItem(browser, "photo")), "imageNull");
        EXPECT_EQ(DlgDoZoDoreri::iconKey(listItem(browser, "notes")), "text");
        clickItem(browser, "photo");  // nothing shown, no message
        EXPECT_TRUE(browser.controls().LongVarListView().selectedItems().isEmpty());
    }));
}

// A long text clicked in the list: its whole text in the text box, following record picks,
// also after the result was sorted (cells are keyed by the record's delivered number).
TEST_F(RecordBrowserTest, TextFieldFollowsPicksAlsoAfterASort) {
    showInMain("SELECT * FROM rec_media ORDER BY a");
    mainResult().setSort("a DESC");
    mainResult().moveFirst();
    ASSERT_TRUE(browse("", [&](DlgDoZoDoreri& browser) {
        setType(browser, 3, "text");
        ui->expectQuestion(
            "The types of 4 blob fields are not given yet. A Blob filed of unknown type will not "
            "show up in the browser. Is this OK?",
            ui::Answer::Yes);
        clickButton(browser, "cmdLonVarOK");
        clickItem(browser, "notes");
        EXPECT_EQ(browser.controls().DragText1().text().toStdString(), notes(3));
        pick(browser, 1);
        EXPECT_EQ(browser.controls().DragText1().text().toStdString(), notes(2));
        clickButton(browser, "CmdCopy");
        clickButton(browser, "CopyField");
        EXPECT_EQ(QApplication::clipboard()->text(), "a: 2");
        EXPECT_FALSE(findWidget<QPushButton>(browser, "CopyImage").isEnabled());
    }));
}

TEST_F(RecordBrowserTest, CopyRecordJoinsNameValueLinesWithCrLf) {
    ASSERT_TRUE(browse("SELECT * FROM rec_ab", [&](DlgDoZoDoreri& browser) {
        clickButton(browser, "CmdCopy");
        EXPECT_TRUE(browser.copyTools().FrameCopy().isVisible());
        clickButton(browser, "CopyRecord");
        EXPECT_TRUE(browser.copyTools().FrameCopy().isHidden());
        EXPECT_EQ(QApplication::clipboard()->text(), "A: 1\r\nB: ");
    }));
}

// Eight long fields: the message, six rows, and a scrolled window 6 x 1.05 rows high.
TEST_F(RecordBrowserTest, EightLongFieldsOfferTheFirstSix) {
    ui->expectMessage("There are 8 BLOB/CLOB Fields, only the first 6 are considered.");
    ASSERT_TRUE(browse("SELECT * FROM rec_eight", [&](DlgDoZoDoreri& browser) {
        EXPECT_EQ(browser.controls().LongVarName(5).text(), "l6");
        EXPECT_TRUE(browser.controls().LongVarName(5).isVisible());
        const float rowHeight = twipGeometry(browser.controls().LongVarName(0)).height;
        EXPECT_NEAR(twipGeometry(browser.controls().LongVarScrollWin()).height, rowHeight * 6 * 1.05F, 15);
        look(browser, "browser-eight");
    }));
}

// Many fields: the window grows to 95% of the screen's height and the field grid scrolls.
TEST_F(RecordBrowserTest, ManyFieldsGrowTheWindowToMostOfTheScreen) {
    ASSERT_TRUE(browse("SELECT * FROM rec_wide", [&](DlgDoZoDoreri& browser) {
        const QScreen* screen = browser.screen() ? browser.screen() : QGuiApplication::primaryScreen();
        EXPECT_NEAR(pixelsToTwips(browser.height()), 0.95 * pixelsToTwips(screen->geometry().height()), 30);
        EXPECT_EQ(browser.controls().Fg1().rowCount(), 81);
        EXPECT_GT(browser.controls().Fg1().verticalScrollBar()->maximum(), 0);
        // the buttons below the grid stay inside the window
        QWidget& exit = findWidget<QPushButton>(browser, "CmdExit");
        EXPECT_LE(exit.mapTo(&browser, QPoint(0, exit.height())).y(), browser.height());
        look(browser, "browser-many-fields");
    }));
}

// "Image On Top" brings the image frame over the movable text box, "Text On Top" puts it back
// under it; Copy Image puts the main image on the clipboard.
TEST_F(RecordBrowserTest, ImageOnTopAndCopyImage) {
    ASSERT_TRUE(browse("SELECT * FROM rec_media ORDER BY a", [&](DlgDoZoDoreri& browser) {
        choosePhotoAsMainImage(browser);
        const QPoint overlap = browser.controls().ImageFrame().geometry().center();
        browser.controls().DragText1().move(
            overlap - QPoint(browser.controls().DragText1().width() / 2, browser.controls().DragText1().height() / 2));
        const auto onTop = [&]() -> QWidget* {
            for (QWidget* shown = browser.childAt(overlap); shown; shown = shown->parentWidget())
                if (shown == &browser.controls().ImageFrame() || shown == &browser.controls().DragText1()) return shown;
            return nullptr;
        };
        EXPECT_EQ(onTop(), &browser.controls().DragText1());
        clickButton(browser, "cmdSwitch");
        EXPECT_EQ(onTop(), &browser.controls().ImageFrame());
        clickButton(browser, "cmdSwitch");
        EXPECT_EQ(onTop(), &browser.controls().DragText1());

        clickButton(browser, "CmdCopy");
        EXPECT_TRUE(findWidget<QPushButton>(browser, "CopyImage").isEnabled());
        clickButton(browser, "CopyImage");
        EXPECT_TRUE(browser.copyTools().FrameCopy().isHidden());
        EXPECT_EQ(QApplication::clipboard()->image().pixelColor(2, 2), QColor(Qt::red));
    }));
}

// A picture that cannot be read on a record pick: its message, the record's fields in the
// grid and the placeholder in the image frame.
TEST_F(RecordBrowserTest, FailedPickKeepsTheRefilledGridAndThePlaceholder) {
    execute("UPDATE rec_media SET photo = X'00112233' WHERE a = 3");
    ASSERT_TRUE(browse("SELECT * FROM rec_media ORDER BY a", [&](DlgDoZoDoreri& browser) {
        choosePhotoAsMainImage(browser);
        EXPECT_EQ(shownColour(browser), QColor(Qt::red));
        ui->expectMessageContaining("Invalid picture: ");
        pick(browser, 2);
        EXPECT_EQ(GetGridCell(browser.controls().Fg1(), 1, 1), "row 3");
        EXPECT_EQ(shownColour(browser), QColor(0xf0, 0xf0, 0xf0));
        EXPECT_TRUE(browser.controls().Image1().isVisible());
    }));
}

// A non-main image opens a copy named after its detected kind in the desktop's program for
// it, an "other" field a copy with its extension; a cancelled extension opens nothing.
TEST_F(RecordBrowserTest, OtherFieldsOpenPrivateCopiesInTheDesktopsProgram) {
    RecordingDesktop desktop({"image/gif", "application/pdf"});
    ASSERT_TRUE(browse("SELECT * FROM rec_media ORDER BY a", [&](DlgDoZoDoreri& browser) {
        setType(browser, 0, "image");
        setType(browser, 1, "image");
        WhenShown cancelled("DlgOtherBlobType", [](QWidget& dialog) { clickButton(dialog, "CancelButton"); });
        setType(browser, 2, "other");
        EXPECT_TRUE(cancelled.fired());
        setType(browser, 3, "text");
        WhenShown pdf("DlgOtherBlobType", [](QWidget& dialog) {
            QTest::keyClicks(&findWidget<QLineEdit>(dialog, "Text1"), "pdf");
            clickButton(dialog, "OKButton");
        });
        setType(browser, 4, "other");
        WhenShown chooser("DlgChooseImage", [](QWidget& dialog) { clickButton(dialog, "OKButton"); });
        clickButton(browser, "cmdLonVarOK");
        EXPECT_EQ(browser.controls().ImageFrame().title(), "photo");

        clickItem(browser, "thumb");
        const QStringList thumb = desktop.handler("image/gif").waitForArguments();
        ASSERT_EQ(thumb.size(), 1);
        expectPrivateCopy(thumb.front().toStdString(), ".gif", kGif);
        ui->expectMessage("Blob type is not specified.");
        clickItem(browser, "scan");
        clickItem(browser, "clip");
        const QStringList clip = desktop.handler("application/pdf").waitForArguments();
        ASSERT_EQ(clip.size(), 1);
        expectPrivateCopy(clip.front().toStdString(), ".pdf", kPdf);
    }));
}

}  // namespace
}  // namespace tarnwick::testing
