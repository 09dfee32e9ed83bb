/*
 * Opens real message, question, input and password boxes and answers them from callbacks. A box
 * call does not return until the box is answered, so the WhenShown that presses its button or
 * types into it must be constructed before the call. The callback notes what the box looks like,
 * and the checks follow once the call has returned.
 */
#include "common/framework/qt_user_interface.h"

#include "common/testing/when_shown.h"
#include "common/testing/window_look.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <future>

using namespace tarnwick;
using tarnwick::testing::WhenShown;

namespace {

// Holds copies of the box's properties, so that they can be checked after the box has closed.
struct ShownBox {
    QString title, text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool onGuiThread = false;
};

// Notes what the box shows and presses the button.
WhenShown pressWhenShown(ShownBox& shown, QMessageBox::StandardButton button) {
    // The record is captured by reference and must outlive the returned WhenShown; the button is
    // captured by value.
    return WhenShown("MsgBox", [&shown, button](QWidget& window) {
        auto& box = static_cast<QMessageBox&>(window);
        // The properties are taken before the click, because the click closes the box. A box
        // without a default button is noted as NoButton.
        shown = {box.windowTitle(), box.text(),
                 box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton, box.icon(),
                 QThread::currentThread() == qApp->thread()};
        QTest::mouseClick(box.button(button), Qt::LeftButton);
    });
}

// A box of a short message is as wide as its title needs: its title and text show whole.
TEST(QtUserInterfaceTest, AShortMessageKeepsItsTitleWhole) {
    QtUserInterface ui;
    for (const char* title : {"", "Procedure Excuting"}) {
        SCOPED_TRACE(title);
        // Starts out non-empty, so the comparison with an empty list fails if the callback never
        // ran.
        std::vector<std::string> cut{"not looked at"};
        WhenShown look("MsgBox", [&](QWidget& box) {
            cut = tarnwick::testing::LookAtWindow(box, std::string("message-box") + (*title ? "-titled" : ""));
            QTest::mouseClick(static_cast<QMessageBox&>(box).button(QMessageBox::Ok), Qt::LeftButton);
        });
        ui.message("Type mismatch", title);
        EXPECT_TRUE(look.fired());
        EXPECT_EQ(cut, std::vector<std::string>{});
    }
}

TEST(QtUserInterfaceTest, QuestionShowsTheButtonsIconDefaultAndTitleAndAnswersWithVbsNumbers) {
    QtUserInterface ui;
    ShownBox shown;
    {
        WhenShown press = pressWhenShown(shown, QMessageBox::Yes);
        // The last argument counts buttons from one: of Yes, No and Cancel, 2 makes No the
        // default. The empty title is replaced by the program's name, and the CR LF pair is shown
        // as a single line feed.
        EXPECT_EQ(ui.question("Save the job?\r\nIt was changed.", "", ui::Buttons::YesNoCancel, ui::Icon::Question, 2),
                  ui::Answer::Yes);
        EXPECT_TRUE(press.fired());
    }
    EXPECT_EQ(shown.title, "Tarnwick");
    EXPECT_EQ(shown.text, "Save the job?\nIt was changed.");
    EXPECT_EQ(shown.defaultButton, QMessageBox::No);
    EXPECT_EQ(shown.icon, QMessageBox::Question);

    WhenShown retry = pressWhenShown(shown, QMessageBox::Retry);
    // Without a number the first button, Retry, is the default; the second box overwrites the
    // values noted for the first.
    EXPECT_EQ(ui.question("Cannot open", "Check File", ui::Buttons::RetryCancel, ui::Icon::Exclamation),
              ui::Answer::Retry);
    EXPECT_EQ(shown.title, "Check File");
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    EXPECT_EQ(shown.defaultButton, QMessageBox::Retry);
}

TEST(QtUserInterfaceTest, ABoxAskedFromAnotherThreadIsShownOnTheGuiThread) {
    QtUserInterface ui;
    ShownBox shown;
    WhenShown press = pressWhenShown(shown, QMessageBox::No);
    // The async policy forces a separate thread; a deferred call would run on this one and prove
    // nothing.
    auto answer = std::async(std::launch::async, [&] { return ui.question("Go on?", "", ui::Buttons::YesNo); });
    // Polling with a zero wait keeps the GUI thread's event loop running. Blocking on the future
    // here would deadlock, since the box needs this thread in order to appear and be answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), ui::Answer::No);
    EXPECT_TRUE(shown.onGuiThread);
    EXPECT_EQ(shown.text, "Go on?");
}

TEST(QtUserInterfaceTest, InputGivesTheTypedTextOrNothingWhenCancelled) {
    QtUserInterface ui;
    QString prompt;
    {
        WhenShown type("InputBox", [&](QWidget& window) {
            auto& dialog = static_cast<QInputDialog&>(window);
            prompt = dialog.labelText();
            auto* edit = window.findChild<QLineEdit*>();
            // Selects the preset x so that the typed text replaces it rather than joining it.
            edit->selectAll();
            QTest::keyClicks(edit, "orcl.world");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        EXPECT_EQ(ui.input("Oracle service name of server x:", "Oracle Service Name", "x"), "orcl.world");
    }
    EXPECT_EQ(prompt, "Oracle service name of server x:");
    WhenShown cancel("InputBox", [](QWidget& window) {
        QTest::mouseClick(window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    // Cancel gives no value at all, which a caller can tell apart from an empty text.
    EXPECT_EQ(ui.input("Name:", ""), std::nullopt);
}

// A password is typed into a box that hides it and comes back as typed.
TEST(QtUserInterfaceTest, APasswordBoxHidesWhatIsTyped) {
    QtUserInterface ui;
    // Starts with the opposite of the expected mode, so the check passes only if the callback has
    // read the real one.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    WhenShown type("PasswordBox", [&](QWidget& window) {
        auto* edit = window.findChild<QLineEdit*>();
        echo = edit->echoMode();
        QTest::keyClicks(edit, "s3cr;t");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(ui.password("Password of the alias pg of w.zelk:", "Alias password"), "s3cr;t");
    EXPECT_EQ(echo, QLineEdit::Password);
}

}  // namespace
