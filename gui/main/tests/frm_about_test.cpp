// The about box and the contact dialog, and the version text they show.

#include "main_window_fixture.h"

#include "main/dlg_contact_info.h"
#include "main/frm_about.h"

#include "common/framework/shared_procedures.h"
#include "common/testing/recording_program.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// A major of 0 is left out altogether, so 0 and 5 give ".005". The minor is padded to three digits
// but not cut: 7 becomes "007", while 1234 stays as it is.
TEST(VersionTextTest, MajorWithoutLeadingZerosMinorWithThreeDigits) {
    struct Case {
        std::int32_t major, minor;
        const char* text;
    };
    for (const Case& c : {Case{1, 7, "1.007"}, Case{12, 34, "12.034"}, Case{0, 5, ".005"}, Case{3, 1234, "3.1234"}}) {
        EXPECT_EQ(VersionText(c.major, c.minor), c.text) << c.major << "," << c.minor;
    }
}

// Presses the key in the box; the contact dialog that it opens is checked and left by "Exit".
bool keyOpensContact(QWidget& box, Qt::Key key) {
    // Must be in place before the key press, since it acts on the dialog that the key opens;
    // fired() then tells whether one appeared.
    WhenShown contact("DlgContactInfo", [](QWidget& dialog) { clickButton(dialog, "OKButton"); });
    QTest::keyClick(&box, key);
    return contact.fired();
}

TEST_F(MainWindowTest, TheAboutBoxNamesTheVersionAndOnlyOkClosesIt) {
    // Set inside the callback, so the test fails if the box never appeared and the checks in it
    // did not run.
    bool checked = false;
    WhenShown about("frmAbout", [&](QWidget& box) {
        EXPECT_EQ(box.windowTitle(), "About Tarnwick");
        EXPECT_EQ(findWidget<QLabel>(box, "lblVersion").text(), "Version 1.007");
        EXPECT_EQ(findWidget<QLabel>(box, "Label2").text(), "Tarnwick for Linux ");
        EXPECT_TRUE(context->openForms().Exists("frmAbout"));
        // Return and Escape, which commonly close a dialog, open the contact dialog here and leave
        // the about box standing.
        EXPECT_TRUE(keyOpensContact(box, Qt::Key_Return));
        EXPECT_TRUE(keyOpensContact(box, Qt::Key_Escape));
        EXPECT_TRUE(box.isVisible());
        checked = true;
        // Comes last, because it closes the box that the checks above need open.
        clickButton(box, "cmdOK");
    });
    main->findChild<QAction*>("mnuAbout")->trigger();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(context->openForms().Exists("frmAbout"));
}

TEST_F(MainWindowTest, TheContactDialogShowsTheMakerAsTheSettingsHaveIt) {
    ProgramSettings& settings = context->settings();
    {
        // Without settings the name is blank and the web button is disabled, as there is no site
        // to visit.
        DlgContactInfo empty(*context, main);
        EXPECT_EQ(findWidget<QLabel>(empty, "Label3").text(), "");
        EXPECT_FALSE(findWidget<QPushButton>(empty, "cmdVisitWeb").isEnabled());
    }
    settings.setMakerName("Tarnwick Makers");
    settings.setMakerAddress("1 Quay Street\nHarbourtown");
    settings.setWebSite("https://example.org/tarnwick");
    settings.setMakerEmail("help@example.org");
    // A new dialog is made after the settings are filled, so it is built from the new values.
    DlgContactInfo contact(*context, main);
    EXPECT_EQ(findWidget<QLabel>(contact, "Label3").text(), "Tarnwick Makers");
    // The address keeps its own line break; the web site and the e-mail follow on a line each,
    // four lines in all.
    EXPECT_EQ(findWidget<QPlainTextEdit>(contact, "Text1").toPlainText(),
              "1 Quay Street\nHarbourtown\nhttps://example.org/tarnwick\nhelp@example.org");

    RecordingProgram browser("xdg-open");
    // The recording program's folder goes in front of PATH, so its xdg-open is found before the
    // system's and no browser starts.
    ScopedEnvironment path("PATH", browser.folder() + ":" + qEnvironmentVariable("PATH").toStdString());
    findWidget<QPushButton>(contact, "cmdVisitWeb").click();
    EXPECT_EQ(browser.waitForArguments(), QStringList{"https://example.org/tarnwick"});

    // Esc does nothing: "Exit" is the way out
    contact.show();
    QTest::keyClick(&contact, Qt::Key_Escape);
    EXPECT_TRUE(contact.isVisible());
    clickButton(contact, "OKButton");
    EXPECT_FALSE(contact.isVisible());
    // Empties the four settings filled above, so that the test does not leave its values behind.
    // The setters share one signature, which lets the loop call them through member pointers.
    for (const auto& clear : {&ProgramSettings::setMakerName, &ProgramSettings::setMakerAddress,
                              &ProgramSettings::setWebSite, &ProgramSettings::setMakerEmail})
        (settings.*clear)(QString());
}

}  // namespace
