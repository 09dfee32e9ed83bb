// The Blob Viewer, started from the main window's toolbar and menu item on a SQLite file: the
// value of the chosen row written into the private temporary file of its type and handed to
// the desktop's program for that type (a recording program of the test's own desktop), the
// dialog's checks, and its choices remembered for the next opening.
#include "blob_tools_fixture.h"
#include "recording_desktop.h"
#include "sample_blobs.h"

#include "records/dlg_blob_view.h"

#include "main/mdi_form1.h"

#include "common/framework/form_conventions.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include <filesystem>

namespace tarnwick::testing {
namespace {

// A bitmap wrapped as an OLE object the way Access stores a Paintbrush picture: a 78-byte
// header that names "Bitmap Image", "Paint.Picture" and "PBrush" before the bitmap file.
QByteArray oleWrapped(const QByteArray& bitmap) {
    QByteArray header("\x15\x1c\x2f\x00\x02\x00\x00\x00\x07\x00\x14\x00\x32\x00\xff\xff\xff\xff", 18);
    header += QByteArray("Bitmap Image\0Paint\0Picture", 26);
    header += QByteArray("\0\x01\x05\x00\x00\x00\x02\x00\x00\x00\x07\x00\x00\x00", 14);
    header += "PBrush";
    header.resize(78, '\0');
    return header + bitmap;
}

// Made when a test runs: the picture formats need the application.
QByteArray bitmap() { return pictureBytes("BMP", Qt::yellow); }
QByteArray unknownBytes() { return QByteArray("\x01\x02\x03\x04 no picture", 15); }
QByteArray longText() { return QByteArray(70000, 't'); }
// the desktop tells a text's type by its content as well
QByteArray htmlPage() { return "<!DOCTYPE html>\n<html><body><p>body 2</p></body></html>\n"; }

class BlobViewerTest : public BlobToolsFixture {
protected:
    void SetUp() override {
        BlobToolsFixture::SetUp();
        // rows 1 to 5 of blob_store
        useSqliteStore({exifJpeg(), oleWrapped(bitmap()), unknownBytes(), pdfBytes(), bitmap()});
        execute("UPDATE blob_store SET body = '" + longText().toStdString() + "' WHERE id = 1");
        execute("UPDATE blob_store SET body = '" + htmlPage().toStdString() + "' WHERE id = 2");
    }

    // The viewer from the toolbar's "picture" button; act drives it.
    bool view(const std::function<void(QDialog&)>& act) {
        WhenShown shown("DlgBlobView", [&](QWidget& window) {
            auto& dialog = dynamic_cast<QDialog&>(window);
            act(dialog);
            if (dialog.isVisible()) clickButton(dialog, "CancelButton");
        });
        main->Toolbar1().findChild<QAction*>("picture")->trigger();
        return shown.fired();
    }

    // Alias, table, column and condition chosen and typed.
    static void chooseValue(QDialog& dialog, const char* column, const QString& condition) {
        choose(dialog, "AliasCmb", "lite");
        choose(dialog, "DbTables", "blob_store");
        choose(dialog, "ColLongVar", column);
        typeInto(dialog, "ConditionText", condition);
    }
    static void chooseCategory(QDialog& dialog, const char* option) {
        QTest::mouseClick(&findWidget<QRadioButton>(dialog, option), Qt::LeftButton);
    }

    std::string tempFile(const std::string& extension) const { return home + "/temp/ZelkBlobTemp" + extension; }
};

struct ViewCase {
    const char* name;
    const char* column;
    int id;
    const char* category;
    const char* typed;      // the format chosen, or the extension typed for Others
    const char* mimeType;   // of the program that opens the file
    const char* extension;  // of the file it opens
    QByteArray (*bytes)();  // in the file it opens
};

class BlobViewerCaseTest : public BlobViewerTest, public ::testing::WithParamInterface<ViewCase> {};

// Each value opens in the desktop's program for its type, as a private temporary file: an
// image is named after its detected kind, a bitmap wrapped as an OLE object is unwrapped, a
// long text opens as ".txt" whatever its size, a typed extension is used with or without its
// dot.
TEST_P(BlobViewerCaseTest, OpensThePrivateFileInTheTypesProgram) {
    const ViewCase& c = GetParam();
    RecordingDesktop desktop({c.mimeType});
    ASSERT_TRUE(view([&](QDialog& dialog) {
        chooseValue(dialog, c.column, QString("id = %1").arg(c.id));
        chooseCategory(dialog, c.category);
        if (std::string(c.category) == "OptOther")
            typeInto(dialog, "TxtExt", c.typed);
        else if (*c.typed) {
            auto& formats = findWidget<QListWidget>(dialog, "LstFormat");
            const auto found = formats.findItems(c.typed, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            formats.setCurrentItem(found.front());
        }
        clickButton(dialog, "cmdPlay");
        EXPECT_FALSE(dialog.isVisible());
    }));
    const QStringList opened = desktop.handler(c.mimeType).waitForArguments();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toStdString(), tempFile(c.extension));
    expectPrivateCopy(opened.front().toStdString(), c.extension, c.bytes());
}

INSTANTIATE_TEST_SUITE_P(
    Values, BlobViewerCaseTest,
    ::testing::Values(ViewCase{"ExifJpeg", "data", 1, "OptImage", "", "image/jpeg", ".jpg", exifJpeg},
                      ViewCase{"OleBitmap", "data", 2, "OptImage", "", "image/bmp", ".bmp", bitmap},
                      ViewCase{"PlainBitmap", "data", 5, "OptImage", "", "image/bmp", ".bmp", bitmap},
                      ViewCase{"LongText", "body", 1, "OptText", "TXT", "text/plain", ".txt", longText},
                      ViewCase{"Html", "body", 2, "OptText", "HTML", "text/html", ".html", htmlPage},
                      ViewCase{"OthersWithoutDot", "data", 4, "OptOther", "pdf", "application/pdf", ".pdf", pdfBytes},
                      ViewCase{"OthersWithDot", "data", 4, "OptOther", " .pdf", "application/pdf", ".pdf", pdfBytes}),
    [](const auto& info) { return std::string(info.param.name); });

// On the server a bytea picture and a text value open the same way.
TEST_F(BlobToolsFixture, ServerValuesOpenInTheirPrograms) {
    TARNWICK_REQUIRE_SOURCE(postgres, Server::Postgres);
    useServerStore(postgres, {exifJpeg()});
    const struct {
        const char* column;
        const char* category;
        const char* mimeType;
        const char* extension;
        QByteArray bytes;
    } cases[] = {{"data", "OptImage", "image/jpeg", ".jpg", exifJpeg()},
                 {"body", "OptText", "text/plain", ".txt", "body 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        RecordingDesktop desktop({c.mimeType});
        ASSERT_TRUE(runItem("mnuShowBlob", "DlgBlobView", [&](QDialog& dialog) {
            choose(dialog, "AliasCmb", "pg");
            choose(dialog, "DbTables", QString::fromStdString(store()));
            choose(dialog, "ColLongVar", c.column);
            typeInto(dialog, "ConditionText", "id = 1");
            QTest::mouseClick(&findWidget<QRadioButton>(dialog, c.category), Qt::LeftButton);
            clickButton(dialog, "cmdPlay");
        }));
        const QStringList opened = desktop.handler(c.mimeType).waitForArguments();
        ASSERT_EQ(opened.size(), 1);
        expectPrivateCopy(opened.front().toStdString(), c.extension, c.bytes);
    }
}

// An image of no known kind is named ".others", for which no program is found.
TEST_F(BlobViewerTest, UnknownImageEndsInTheProgramSearchsError) {
    RecordingDesktop desktop({"image/jpeg"});
    ui->expectMessage("Error: Cannot find proper application for ZelkBlobTemp.others");
    ASSERT_TRUE(view([&](QDialog& dialog) {
        chooseValue(dialog, "data", "id = 3");
        chooseCategory(dialog, "OptImage");
        clickButton(dialog, "cmdPlay");
    }));
    EXPECT_TRUE(fileBytes(tempFile(".others")) == unknownBytes());
}

// Show's checks in their order, each keeping the dialog open; an extension without a program
// and one that would run its content are refused.
TEST_F(BlobViewerTest, ShowChecksInOrder) {
    RecordingDesktop desktop({"application/pdf"});
    ASSERT_TRUE(view([&](QDialog& dialog) {
        EXPECT_TRUE(context->openForms().Exists("DlgBlobView"));
        const auto expectShowSays = [&](const std::string& message) { expectRefusal(dialog, "cmdPlay", message); };
        expectShowSays("Some necessary information is missing");
        choose(dialog, "AliasCmb", "lite");
        choose(dialog, "DbTables", "blob_store");
        expectShowSays("Please specify plyer");
        chooseCategory(dialog, "OptOther");
        expectShowSays("Player format is not given.");
        typeInto(dialog, "TxtExt", "odt");
        ui->expectQuestion("Warning: no condition is geven. Continue?", ui::Answer::No);
        clickButton(dialog, "cmdPlay");
        EXPECT_TRUE(dialog.isVisible());
        typeInto(dialog, "ConditionText", "id = 4");
        expectShowSays("Sorry, cannot find proper displayer.");
        typeInto(dialog, "TxtExt", "   ");
        expectShowSays("Please specify file extension");
        typeInto(dialog, "TxtExt", "desktop");
        expectShowSays("A blob is not opened as a program or launcher (\"desktop\").");
        typeInto(dialog, "TxtExt", "p/df");
        expectShowSays("The blob type \"p/df\" is not a file extension of letters and digits.");
    }));
    EXPECT_FALSE(context->openForms().Exists("DlgBlobView"));
}

// The format area of each category, and the Movie Clip's label left as the category before
// left it.
TEST_F(BlobViewerTest, CategoriesShowTheirFormatAreas) {
    ASSERT_TRUE(view([&](QDialog& dialog) {
        auto& label = findWidget<QLabel>(dialog, "Label1");
        auto& formats = findWidget<QListWidget>(dialog, "LstFormat");
        auto& typed = findWidget<QPlainTextEdit>(dialog, "TxtExt");
        EXPECT_TRUE(typed.isHidden());
        EXPECT_EQ(formats.count(), 0);
        look(dialog, "blob-view-empty");
        chooseCategory(dialog, "OptText");
        EXPECT_EQ(label.text(), "Format (please choose one)");
        EXPECT_EQ(formats.count(), 2);
        EXPECT_EQ(formats.currentItem()->text(), "TXT");
        EXPECT_TRUE(typed.isHidden());
        chooseCategory(dialog, "OptMove");
        EXPECT_EQ(label.text(), "Format (please choose one)");
        EXPECT_TRUE(typed.isVisible());
        EXPECT_EQ(twipGeometry(typed), twipGeometry(formats));
        EXPECT_EQ(typed.toPlainText().split('\n').size(), 8);
        chooseCategory(dialog, "OptSound");
        EXPECT_EQ(label.text(), "Format");
        EXPECT_TRUE(typed.toPlainText().startsWith("Support\n   WAV\n   AVI"));
        look(dialog, "blob-view-sound");
        chooseCategory(dialog, "OptOther");
        EXPECT_EQ(label.text(), "Format (please specify)");
        EXPECT_TRUE(formats.isHidden());
        EXPECT_TRUE(typed.toPlainText().isEmpty());
        EXPECT_EQ(twipGeometry(typed).height, 375);
    }));
}

// A second opening brings back alias, table, column, condition, category with its typed
// extension, format and place; once the column is gone, only alias, table and place. Choosing
// another column empties the condition.
TEST_F(BlobViewerTest, SecondOpeningRestoresTheChoices) {
    QPoint place;
    ASSERT_TRUE(view([&](QDialog& dialog) {
        chooseValue(dialog, "data", "id = 4");
        chooseCategory(dialog, "OptOther");
        typeInto(dialog, "TxtExt", "pdf");
        dialog.move(dialog.pos() + QPoint(30, 45));
        place = dialog.pos();
    }));
    ASSERT_TRUE(view([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Blob/Clob Viewer");
        EXPECT_EQ(findWidget<QComboBox>(dialog, "AliasCmb").currentText(), "lite");
        EXPECT_EQ(findWidget<QComboBox>(dialog, "DbTables").currentText(), "blob_store");
        EXPECT_EQ(findWidget<QComboBox>(dialog, "ColLongVar").currentText(), "data");
        EXPECT_EQ(findWidget<QPlainTextEdit>(dialog, "ConditionText").toPlainText(), "id = 4");
        EXPECT_TRUE(findWidget<QRadioButton>(dialog, "OptOther").isChecked());
        EXPECT_EQ(findWidget<QPlainTextEdit>(dialog, "TxtExt").toPlainText(), "pdf");
        EXPECT_EQ(dialog.pos(), place);
        chooseCategory(dialog, "OptText");
        auto& formats = findWidget<QListWidget>(dialog, "LstFormat");
        formats.setCurrentRow(1);
        choose(dialog, "ColLongVar", "body");
        EXPECT_TRUE(findWidget<QPlainTextEdit>(dialog, "ConditionText").toPlainText().isEmpty());
        typeInto(dialog, "ConditionText", "id = 2");
    }));
    ASSERT_TRUE(view([&](QDialog& dialog) {
        EXPECT_EQ(findWidget<QComboBox>(dialog, "ColLongVar").currentText(), "body");
        EXPECT_EQ(findWidget<QPlainTextEdit>(dialog, "ConditionText").toPlainText(), "id = 2");
        EXPECT_TRUE(findWidget<QRadioButton>(dialog, "OptText").isChecked());
        EXPECT_EQ(findWidget<QListWidget>(dialog, "LstFormat").currentItem()->text(), "HTML");
    }));

    execute("ALTER TABLE blob_store DROP COLUMN body");
    ASSERT_TRUE(view([&](QDialog& dialog) {
        EXPECT_EQ(findWidget<QComboBox>(dialog, "AliasCmb").currentText(), "lite");
        EXPECT_EQ(findWidget<QComboBox>(dialog, "DbTables").currentText(), "blob_store");
        EXPECT_EQ(findWidget<QComboBox>(dialog, "ColLongVar").currentText(), "data");
        EXPECT_TRUE(findWidget<QPlainTextEdit>(dialog, "ConditionText").toPlainText().isEmpty());
        EXPECT_FALSE(findWidget<QRadioButton>(dialog, "OptText").isChecked());
        EXPECT_EQ(dialog.pos(), place);
    }));
}

// The frame names its maximised child window in its title before the viewer opens, while it is
// open and after it closed, whether it closed on Cancel or on Show.
TEST_F(BlobViewerTest, TheFrameKeepsNamingItsChildWindowAroundTheViewer) {
    MDIForm1 frame(*context);
    context->setFrame(&frame);
    frame.addChild(*main).showMaximized();
    struct Detached {  // the main window is the context's: the frame must not take it along
        MDIForm1& frame;
        QWidget& main;
        ProgramContext& context;
        ~Detached() {
            frame.mdiArea().removeSubWindow(&main);
            context.setFrame(nullptr);
        }
    } detached{frame, *main, *context};
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::setActiveWindow(&frame);
    QCoreApplication::processEvents();
    const QString title = "Tarnwick - [" + main->windowTitle() + "]";
    ASSERT_EQ(frame.windowTitle(), title);
    RecordingDesktop desktop({"image/bmp"});
    for (const bool show : {false, true}) {
        ASSERT_TRUE(view([&](QDialog& dialog) {
            EXPECT_EQ(frame.windowTitle(), title);
            if (!show) return;
            chooseValue(dialog, "data", "id = 5");
            chooseCategory(dialog, "OptImage");
            clickButton(dialog, "cmdPlay");
        }));
        QApplication::setActiveWindow(&frame);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.windowTitle(), title) << (show ? "after Show" : "after Cancel");
    }
}

}  // namespace
}  // namespace tarnwick::testing
