/*
 * Drives the dialogs for file names and workspaces without a native file dialog: the fixture hands
 * the program context a scripted chooser, and Browse buttons take their answers from it. The
 * dialogs are default instances of the context, so a dialog keeps its text, filter and mode from
 * one use to the next until Unload drops it. Where a dialog is run with exec, which blocks, a
 * WhenShown handler set up beforehand types and clicks in it.
 */
#include "common/dialogs/dlg_file_name.h"
#include "common/dialogs/dlg_load_ws.h"
#include "common/dialogs/dlg_save_ws.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/testing/scripted_file_chooser.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "core/testing/scripted_user_interface.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::findWidget;
using tarnwick::testing::ScriptedFileChooser;
using tarnwick::testing::WhenShown;

namespace {

class FileNameDialogsTest : public ::testing::Test {
protected:
    // The chooser must be in place before a test clicks Browse, and all dialogs of the context
    // share it.
    void SetUp() override { context.fileDialog().setChooser(files); }

    std::shared_ptr<tarnwick::testing::ScriptedUserInterface> ui =
        std::make_shared<tarnwick::testing::ScriptedUserInterface>();
    std::shared_ptr<ScriptedFileChooser> files = std::make_shared<ScriptedFileChooser>();
    ProgramContext context{ui};
};

// The button is found by its object name, so one helper serves all three dialog classes. Its
// callers click without showing the dialog first.
void clickBrowse(QWidget& dialog) { QTest::mouseClick(&findWidget<QPushButton>(dialog, "cmdBrowse"), Qt::LeftButton); }

TEST_F(FileNameDialogsTest, FiltersOfTheFileNameDialog) {
    DlgFileName& dialog = context.defaultInstance<DlgFileName>();
    EXPECT_EQ(dialog.filter(), "");
    // A bare extension and a pattern both become label and pattern, so "txt" gives
    // "(*.txt)|*.txt"; text already in that form is kept, also with several filters.
    for (const auto& [given, filter] : std::vector<std::pair<std::string, std::string>>{
             {"txt", "(*.txt)|*.txt"},
             {"*.txt", "(*.txt)|*.txt"},
             {"(*.txt)|*.txt", "(*.txt)|*.txt"},
             {"rpt", "(*.rpt)|*.rpt"},
             {"Reports (*.rpt)|*.rpt|All (*.*)|*.*", "Reports (*.rpt)|*.rpt|All (*.*)|*.*"},
         }) {
        dialog.SetFilter(given);
        EXPECT_EQ(dialog.filter(), filter) << given;
    }
}

TEST_F(FileNameDialogsTest, ModesOfTheFileNameDialogAndTheirFileDialogs) {
    DlgFileName& dialog = context.defaultInstance<DlgFileName>();
    EXPECT_EQ(dialog.mode(), "");
    // The rows build on each other, since the dialog keeps its mode: "xyz" gives W only because
    // "Save" came just before it. "wx" follows R and still gives W, so a leading letter is enough,
    // while " w" after R stays R: blanks are not trimmed.
    for (const auto& [given, mode] : std::vector<std::pair<std::string, std::string>>{
             {"write", "W"},
             {"open", "R"},
             {"wx", "W"},
             {"Read", "R"},
             {"Save", "W"},
             {"xyz", "W"},  // neither word nor letter: kept
             {"r", "R"},
             {"", "R"},
             {" w", "R"},
         }) {
        dialog.SetMode(given);
        EXPECT_EQ(dialog.mode(), mode) << "'" << given << "'";
    }

    // reading opens an Open dialog with the text-file filter while none is set
    files->expectOpen("/data/report.rpt");
    // The last row left the mode at R, so the click asks for an Open dialog.
    clickBrowse(dialog);
    EXPECT_EQ(files->requests().back().filters, QStringList({"(*.txt)"}));
    EXPECT_EQ(dialog.Text1().text(), "/data/report.rpt");

    // after an unload neither filter nor mode is set: "..." saves
    Unload(dialog);
    // Asking again after Unload creates a new dialog with empty settings; the old reference is not
    // used for anything but the comparison of addresses.
    DlgFileName& fresh = context.defaultInstance<DlgFileName>();
    EXPECT_NE(&fresh, &dialog);
    EXPECT_EQ(fresh.mode(), "");
    EXPECT_EQ(fresh.Text1().text(), "");
    fresh.SetFilter("rpt");
    files->expectSave("/data/new.rpt");
    clickBrowse(fresh);
    EXPECT_EQ(files->requests().back().filters, QStringList({"(*.rpt)"}));
    EXPECT_EQ(fresh.Text1().text(), "/data/new.rpt");
}

TEST_F(FileNameDialogsTest, TheNameIsTrimmedAndKeptUntilUnloaded) {
    DlgFileName& dialog = context.defaultInstance<DlgFileName>();
    dialog.setWindowTitle("Open Crystal RPT File");
    // The handler has to exist before exec, which returns only once the click on OK has closed the
    // dialog.
    WhenShown typeName("DlgFileName", [](QWidget& shown) {
        QTest::keyClicks(&findWidget<QLineEdit>(shown, "Text1"), "  /tmp/orders.rpt ");
        tarnwick::testing::clickButton(shown, "cmdOK");
    });
    dialog.exec();
    ASSERT_TRUE(typeName.fired());
    EXPECT_TRUE(dialog.ok);
    // Only the returned name is trimmed; the box keeps the blanks as they were typed.
    EXPECT_EQ(dialog.GetFileName(), "/tmp/orders.rpt");
    EXPECT_EQ(dialog.Text1().text(), "  /tmp/orders.rpt ");

    WhenShown cancel("DlgFileName", [](QWidget& shown) { tarnwick::testing::clickButton(shown, "cmdCancel"); });
    // Closing does not unload, so this is the same dialog with its text. Cancel clears ok but
    // leaves the name, so callers have to look at ok before they use it.
    context.defaultInstance<DlgFileName>().exec();
    ASSERT_TRUE(cancel.fired());
    EXPECT_FALSE(dialog.ok);
    EXPECT_EQ(dialog.GetFileName(), "/tmp/orders.rpt");
    EXPECT_EQ(context.openForms().Item("DlgFileName"), &dialog);
    QPointer<QWidget> gone = &dialog;
    Unload(dialog);
    EXPECT_FALSE(context.openForms().Exists("DlgFileName"));
    // Qt carries out deferred deletions from an event loop or on an explicit request like this
    // one. No loop runs here, so without it the guarded pointer might not be null yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(FileNameDialogsTest, EnterInTheLoadDialogCancelsABlankNameAndAcceptsAName) {
    for (const auto& [typed, accepted] :
         std::vector<std::pair<QString, bool>>{{"", false}, {"   ", false}, {"ws.zelk", true}}) {
        DlgLoadWS& dialog = context.defaultInstance<DlgLoadWS>();
        // The instance is shared by all passes, so the name typed in the previous one has to go
        // first.
        dialog.txtFileName().setText("");
        bool focused = false;
        WhenShown enter("DlgLoadWS", [&](QWidget& shown) {
            auto& box = findWidget<QLineEdit>(shown, "txtFileName");
            // the focus shows once the window is active, which a loaded machine may delay
            EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
            // Noted while the dialog is open, because the focus is gone once exec has returned.
            focused = box.hasFocus();
            QTest::keyClicks(&box, typed);
            QTest::keyClick(&box, Qt::Key_Return);
        });
        dialog.exec();
        ASSERT_TRUE(enter.fired());
        EXPECT_TRUE(focused);
        // A name of blanks counts as no name, so Enter then acts like Cancel; the box still keeps
        // what was typed.
        EXPECT_EQ(dialog.ok, accepted) << "'" << typed.toStdString() << "'";
        EXPECT_EQ(dialog.txtFileName().text(), typed);
    }
    // a line feed does the same
    DlgLoadWS& dialog = context.defaultInstance<DlgLoadWS>();
    // Shown with show instead of exec, so the test itself can send the key and see the dialog
    // close. The box still holds "ws.zelk" from the last pass, which is why the line feed accepts.
    dialog.show();
    QTest::sendKeyEvent(QTest::Press, &dialog.txtFileName(), Qt::Key_J, QString("\n"), Qt::ControlModifier);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.ok);
    EXPECT_EQ(dialog.txtFileName().text(), "ws.zelk");
}

TEST_F(FileNameDialogsTest, BrowsingFillsTheBoxAndACancelledFileDialogLeavesIt) {
    DlgSaveWS& save = context.defaultInstance<DlgSaveWS>();
    EXPECT_EQ(save.windowTitle(), "Save Workspace");
    EXPECT_EQ(findWidget<QCheckBox>(save, "Check1").text(), "Do Encryption");
    save.Check1().setChecked(true);
    save.txtFileName().setText("");
    // The first click gets a name, the second a cancelled dialog; between them the box is changed,
    // so an overwritten or emptied box would show.
    files->expectSave("/home/u/work.zelk").expectSave(std::nullopt);
    clickBrowse(save);
    EXPECT_EQ(save.txtFileName().text(), "/home/u/work.zelk");
    EXPECT_EQ(files->requests().back().filters, QStringList({"(*.zelk)"}));
    save.txtFileName().setText("typed.zelk");
    clickBrowse(save);
    EXPECT_EQ(save.txtFileName().text(), "typed.zelk");

    DlgLoadWS& load = context.defaultInstance<DlgLoadWS>();
    EXPECT_EQ(load.windowTitle(), "Load Workspace");
    files->expectOpen(std::nullopt);
    clickBrowse(load);
    EXPECT_EQ(load.txtFileName().text(), "");  // not the name the file dialog last held
    EXPECT_EQ(files->requests().back().mode, FileRequest::Mode::Open);

    // Neither dialog was ever shown: creating the default instance is enough to be listed among
    // the open forms.
    EXPECT_TRUE(context.openForms().Exists("DlgSaveWS"));
    EXPECT_TRUE(context.openForms().Exists("DlgLoadWS"));
}

}  // namespace
