/*
 * Checks how ProgramResultDialogs treats the windows it shows for a query result, without a main
 * window or a database. Each test asks twice or looks at the loaded instance, because the point is
 * what survives between uses: the row-count question starts afresh, the save dialog comes up
 * emptied, and the picture window is shared. Handlers registered beforehand answer the dialogs
 * while the asking call is still running.
 */
#include "app/program_result_dialogs.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "core/testing/scripted_user_interface.h"
#include "records/dlg_long_text.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

class ProgramResultDialogsTest : public ::testing::Test {
protected:
    // The order of these members matters: each is built from the one before it and destroyed
    // before it.
    std::shared_ptr<ScriptedUserInterface> ui = std::make_shared<ScriptedUserInterface>();
    ProgramContext context{ui};
    ProgramResultDialogs dialogs{context};
};

TEST_F(ProgramResultDialogsTest, TheRowCountDialogIsLoadedForEachQuestion) {
    {
        WhenShown answer("DlgRowMax", [](QWidget& dialog) {
            findWidget<QLineEdit>(dialog, "Text2").setText("5");
            clickButton(dialog, "OKButton");
        });
        EXPECT_EQ(dialogs.AskRowCount(nullptr, 10), 5);
    }
    // Deletes what the first question left for deferred deletion, so the second one cannot meet
    // the old dialog with its typed 5.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WhenShown close("DlgRowMax", [](QWidget& dialog) {
        EXPECT_EQ(findWidget<QLineEdit>(dialog, "Text2").text(), "100");  // loaded afresh
        dialog.close();
    });
    // Closing the dialog without OK gives no number at all, which a caller can tell apart from a
    // row count.
    EXPECT_EQ(dialogs.AskRowCount(nullptr, 10), std::nullopt);
}

TEST_F(ProgramResultDialogsTest, TheSaveDialogIsEmptiedBeforeEachUse) {
    WhenShown cancel("DlgSaveRst", [](QWidget& dialog) {
        EXPECT_EQ(findWidget<QLineEdit>(dialog, "txtFldStop").text(), "");
        // This text is left behind on a cancelled dialog; the second showing must not have it.
        findWidget<QLineEdit>(dialog, "TxtHtmlFName").setText("kept?");
        clickButton(dialog, "CancelButton");
    });
    EXPECT_FALSE(dialogs.AskSaveResult(nullptr).ok);
    WhenShown again("DlgSaveRst", [](QWidget& dialog) {
        EXPECT_EQ(findWidget<QLineEdit>(dialog, "TxtHtmlFName").text(), "");
        clickButton(dialog, "CancelButton");
    });
    EXPECT_FALSE(dialogs.AskSaveResult(nullptr).ok);
}

TEST_F(ProgramResultDialogsTest, PictureAndLongTextWindowsAreTheSharedOnes) {
    const PictureBox box = dialogs.LoadPictureWindow();
    EXPECT_EQ(box.image->objectName(), "Image1");
    EXPECT_EQ(box.imgWidth, twipsToPixels(5895));
    EXPECT_EQ(box.imgHeight, twipsToPixels(4095));
    // A second load returns the same image widget, so a picture set through either result lands in
    // one window.
    EXPECT_EQ(dialogs.LoadPictureWindow().image, box.image);
    dialogs.ShowPictureWindow();
    EXPECT_TRUE(box.image->window()->isVisible());

    dialogs.ShowLongText("whole text");
    auto* window = context.loadedInstance<DlgLongText>();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Text1().toPlainText(), "whole text");
}

}  // namespace
