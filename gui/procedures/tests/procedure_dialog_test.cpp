// The procedure dialogs as the user sees them: the rows built from the parameter names, the
// frames and buttons placed by them, the column splitters dragged with the mouse, and Exit.

#include "procedures/dlg_exe_jet_proc.h"
#include "procedures/dlg_exe_ora_proc.h"
#include "procedures/dlg_exe_proc.h"

#include "core/catalogues/jet_db.h"

#include "dbwindow/form_sub_main.h"

#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "common/testing/window_look.h"

#include "ado/command.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace tarnwick {
namespace {

using testing::findWidget;

// Shows the procedure dialogs without running a procedure and checks where their rows, frames,
// buttons and splitters land. Parameter names are put in first and the dialog is shown afterwards,
// since the tests read rows that come from those names. Expected places are written in twips, 15
// to a pixel, and turned into pixels for the comparison. Most tests use dlgExeProc; the last one
// covers the Oracle and desktop dialogs, which have other sizes and no CmdNext button.
class ProcedureDialogTest : public testing::ProgramFixture {
protected:
    // The dialog has no parent window and no command: names and a caption are enough for its
    // layout.
    std::unique_ptr<dlgExeProc> openDialog(std::vector<std::string> inputs, std::vector<std::string> outputs) {
        auto dialog = std::make_unique<dlgExeProc>(*context, nullptr);
        dialog->InParNames = std::move(inputs);
        dialog->OutParNames = std::move(outputs);
        dialog->procName = "scale_it";
        dialog->show();
        // Waits until the window is really on screen, so that geometry is read and mouse events
        // are sent after the layout.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    static TwipRect place(const QWidget& control) { return twipGeometry(control); }

    // The dialog looked at as the user sees it and grabbed to the build folder's pictures: every
    // text shows whole.
    static void saveScreenshot(QWidget& dialog, const std::string& name) {
        // The look returns the texts that are cut off, so an empty list is the pass.
        EXPECT_EQ(testing::LookAtWindow(dialog, name), std::vector<std::string>{}) << name;
    }
};

// The heights follow from the row counts: a frame takes 320 twips plus 415 a row, so three inputs
// give 1565 and two outputs 1150. With 120 above each frame, the output frame starts at 120 + 1565
// + 120 = 1805.
TEST_F(ProcedureDialogTest, RowsCarryTheParameterNamesAndTheDialogGrowsWithThem) {
    auto dialog = openDialog({"factor", "total", "note"}, {"doubled", "total"});
    EXPECT_EQ(dialog->windowTitle(), "Execute scale_it");
    const char* inputs[] = {"factor", "total", "note"};
    for (int i = 0; i < 3; ++i) {
        auto& label = findWidget<QLabel>(dialog->FrameInput(), QString("InLabel(%1)").arg(i));
        auto& box = findWidget<QLineEdit>(dialog->FrameInput(), QString("InText(%1)").arg(i));
        EXPECT_EQ(label.text().toStdString(), inputs[i]);
        EXPECT_TRUE(box.text().isEmpty());
        EXPECT_FALSE(box.isReadOnly());
        // Controls sit on whole pixels, so the expected twips go to pixels and back. The second
        // row's 655 is no multiple of 15 and would not match as it stands.
        EXPECT_EQ(place(box).top, twipsToPixels(240 + 415 * i) * 15.0F);
        EXPECT_EQ(label.y(), box.y());
    }
    EXPECT_EQ(findWidget<QLabel>(dialog->FrameOutput(), "OutLabel(1)").text(), "total");
    EXPECT_TRUE(findWidget<QLineEdit>(dialog->FrameOutput(), "OutText(1)").isReadOnly());
    EXPECT_EQ(dialog->FrameInput().height(), twipsToPixels(1565));
    EXPECT_EQ(dialog->FrameOutput().y(), twipsToPixels(1805));
    EXPECT_EQ(dialog->FrameOutput().height(), twipsToPixels(1150));
    // 200 twips below the output frame: 1805 + 1150 + 200 = 3155. The form ends 975 below that, at
    // 4130.
    for (const char* button : {"OKButton", "CancelButton", "Notes", "CmdNext"})
        EXPECT_EQ(findWidget(*dialog, button).y(), twipsToPixels(3155)) << button;
    EXPECT_EQ(dialog->formHeight(), 4130);
    EXPECT_EQ(dialog->height(), twipsToPixels(4130));
    EXPECT_TRUE(dialog->Notes().isHidden());
    EXPECT_TRUE(dialog->CmdNext().isHidden());
    EXPECT_EQ(dialog->Notes().text(), "Result recordset is in base window ");
    saveScreenshot(*dialog, "dlgExeProc-3-in-2-out");
}

// A hidden frame takes no room. With neither frame the buttons move up to 200 and the height is
// 200 + 975 = 1175; with one, that frame starts at 120 whichever it is.
TEST_F(ProcedureDialogTest, DialogsWithoutInputsOrOutputsHideTheirFrames) {
    auto none = openDialog({}, {});
    EXPECT_TRUE(none->FrameInput().isHidden());
    EXPECT_TRUE(none->FrameOutput().isHidden());
    EXPECT_EQ(none->OKButton().y(), twipsToPixels(200));
    EXPECT_EQ(none->height(), twipsToPixels(1175));
    saveScreenshot(*none, "dlgExeProc-smallest");

    auto outputsOnly = openDialog({}, {"result"});
    EXPECT_TRUE(outputsOnly->FrameInput().isHidden());
    EXPECT_EQ(outputsOnly->FrameOutput().y(), twipsToPixels(120));
    EXPECT_EQ(outputsOnly->OutLabel(0).text(), "result");

    auto inputsOnly = openDialog({"v"}, {});
    EXPECT_TRUE(inputsOnly->FrameOutput().isHidden());
    EXPECT_EQ(inputsOnly->FrameInput().y(), twipsToPixels(120));
    // One row makes the frame 735 high, so the buttons stand at 120 + 735 + 200 = 1055.
    EXPECT_EQ(inputsOnly->OKButton().y(), twipsToPixels(1055));

    // the notes box shows its texts whole: the buttons and the dialog's width give it the room
    auto design = openDialog({"in_value"}, {"out_value"});
    // How far the buttons moved right of 4320 to make room for the notes. The dialog's width and
    // the other two buttons must move by the same amount, so the shift is measured here and reused
    // below.
    const int shift = design->OKButton().x() - twipsToPixels(4320);
    EXPECT_GT(shift, 0);
    EXPECT_EQ(design->size(), QSize(twipsToPixels(6990) + shift, twipsToPixels(2885)));
    EXPECT_EQ(design->CancelButton().x(), twipsToPixels(5640) + shift);
    EXPECT_EQ(design->CmdNext().x(), twipsToPixels(3000) + shift);
    EXPECT_LT(design->Notes().geometry().right(), design->CmdNext().x());
    for (const char* notes : {"Result recordset is in base window ", "Multiple results in base window"}) {
        design->Notes().setText(notes);
        // Notes and CmdNext start hidden, so both are shown before looking for cut texts.
        design->Notes().show();
        design->CmdNext().show();
        EXPECT_EQ(testing::CutTexts(*design), std::vector<std::string>{}) << notes;
    }
    saveScreenshot(*design, "dlgExeProc-design");
}

// A drag moves the handle at once, but the columns follow only when the collected distance passes
// 20 twips. Each handle serves its own frame.
TEST_F(ProcedureDialogTest, EachFramesSplitterMovesItsOwnColumnsOnceTheyPassTwentyTwips) {
    auto dialog = openDialog({"a", "b"}, {"c"});
    QLabel& handle = dialog->cursor1();
    const TwipRect labelBefore = place(dialog->InLabel(1));
    const TwipRect boxBefore = place(dialog->InText(1));
    const TwipRect outputBoxBefore = place(dialog->OutText(0));
    // the pointer pressed at the handle's left edge moves one pixel (15 twips) at a time
    QTest::mousePress(&handle, Qt::LeftButton, {}, QPoint(0, 5));
    // The position is relative to the handle, which has moved along with the pointer. The same
    // point (1, 5) sent twice is therefore two steps: 1600 to 1615, then to 1630.
    QTest::mouseMove(&handle, QPoint(1, 5));
    EXPECT_EQ(handle.x(), twipsToPixels(1615));
    EXPECT_EQ(place(dialog->InLabel(1)), labelBefore) << "15 twips wait in the offset";
    QTest::mouseMove(&handle, QPoint(1, 5));
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, QPoint(1, 5));
    for (int row = 0; row < 2; ++row) {
        // The 30 collected twips are applied in one go. Labels get wider, boxes start further
        // right and lose the same width, so the right edge of the boxes stays at 1680 + 4935 =
        // 6615.
        EXPECT_EQ(dialog->InLabel(row).width(), twipsToPixels(1335 + 30));
        EXPECT_EQ(dialog->InText(row).x(), twipsToPixels(1680 + 30));
        EXPECT_EQ(dialog->InText(row).width(), twipsToPixels(4935 - 30));
    }
    EXPECT_EQ(place(dialog->InText(1)).top, boxBefore.top);
    EXPECT_EQ(place(dialog->OutText(0)), outputBoxBefore) << "the output frame's columns stay";

    // released, the handle no longer follows the pointer
    QTest::mouseMove(&handle, QPoint(5, 5));
    EXPECT_EQ(handle.x(), twipsToPixels(1630));

    // the output frame's own splitter, dragged far left, stops at 10% of the frame
    QLabel& outputHandle = dialog->cursor2();
    // The right button is used here, so both mouse buttons are shown to drag.
    QTest::mousePress(&outputHandle, Qt::RightButton, {}, QPoint(0, 5));
    QTest::mouseMove(&outputHandle, QPoint(-200, 5));
    // A further pull to the left finds the handle already at its limit and must not take it past.
    QTest::mouseMove(&outputHandle, QPoint(-5, 5));
    QTest::mouseRelease(&outputHandle, Qt::RightButton, {}, QPoint(-5, 5));
    // 673.5 is 10% of 6735 twips.
    EXPECT_EQ(outputHandle.x(), twipsToPixels(673.5));
    EXPECT_GT(dialog->OutLabel(0).width(), 0);
    // The box moves by as much as the handle did: 673.5 - 1600 = -926.5, which puts it at 753.5.
    EXPECT_EQ(dialog->OutText(0).x(), twipsToPixels(1680 + 673.5 - 1600));
    // Still the 1680 + 30 of the first drag.
    EXPECT_EQ(dialog->InText(0).x(), twipsToPixels(1710));
}

TEST_F(ProcedureDialogTest, ExitDropsTheReferencesAndEndsTheModalShow) {
    auto dialog = std::make_unique<dlgExeProc>(*context, nullptr);
    dialog->cmd = ado::Command::create();
    dialog->InParNames = {"v"};
    // A weak pointer watches the command without keeping it alive. The dialog object outlives
    // exec(), so an expired pointer means that Exit released the command and not the destructor.
    std::weak_ptr<ado::Command> command = dialog->cmd;
    // Queued before exec(), which blocks until the dialog ends; the click runs inside its event
    // loop.
    QTimer::singleShot(0, dialog.get(), [&] { testing::clickButton(*dialog, "CancelButton"); });
    dialog->exec();
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_TRUE(command.expired());
    EXPECT_EQ(dialog->parent_form, nullptr);
}

// The sizes in the table are in twips. Apart from the minimum width of the notes box, both dialogs
// share the same numbers.
TEST_F(ProcedureDialogTest, TheOracleAndDesktopDialogsHaveTheirOwnSizes) {
    struct Case {
        std::unique_ptr<ProcedureParameterForm> dialog;
        const char* name;
        int width, valueWidth, okLeft, notesWidth;
    };
    // The order matters: the end of the test takes entry 1 as the dlgExeJetProc.
    Case cases[] = {
        {std::make_unique<dlgExeOraProc>(*context, nullptr), "dlgExeOraProc", 6480, 4215, 3720, 2655},
        {std::make_unique<dlgExeJetProc>(*context, nullptr), "dlgExeJetProc", 6480, 4215, 3720, 3015},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.dialog->InParNames = {"p_in"};
        c.dialog->OutParNames = {"p_out"};
        c.dialog->procName = "pkg.proc";
        c.dialog->show();
        EXPECT_EQ(c.dialog->objectName(), c.name);
        EXPECT_EQ(c.dialog->width(), twipsToPixels(c.width));
        EXPECT_EQ(c.dialog->InText(0).width(), twipsToPixels(c.valueWidth));
        // The frames are 345 narrower than the dialog: 6480 - 345 = 6135.
        EXPECT_EQ(c.dialog->FrameInput().width(), twipsToPixels(c.width - 345));
        EXPECT_EQ(c.dialog->OKButton().x(), twipsToPixels(c.okLeft));
        // the notes box takes the room before Execute that its text needs
        EXPECT_GE(c.dialog->Notes().width(), twipsToPixels(c.notesWidth));
        EXPECT_LT(c.dialog->Notes().geometry().right(), c.dialog->OKButton().x());
        c.dialog->Notes().show();
        EXPECT_EQ(testing::CutTexts(*c.dialog), std::vector<std::string>{});
        EXPECT_EQ(c.dialog->findChild<QPushButton*>("CmdNext"), nullptr);
        saveScreenshot(*c.dialog, c.name);
    }
    auto& jet = static_cast<dlgExeJetProc&>(*cases[1].dialog);
    JetDB jdb;
    // A plain pointer to a local object: the dialog borrows the database, and Exit must clear the
    // pointer.
    jet.Jdb = &jdb;
    testing::clickButton(jet, "CancelButton");
    EXPECT_EQ(jet.Jdb, nullptr);
}

}  // namespace
}  // namespace tarnwick
