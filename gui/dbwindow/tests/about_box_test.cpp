// The database window's About item shows the program's about box.

#include "dbwindow/form_sub_main.h"

#include "main/mdi_form1.h"

#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace tarnwick {
namespace {

class DatabaseWindowAboutTest : public testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The frame needs the context, so the base SetUp comes first; for the same reason TearDown
        // deletes the frame before the base class cleans up.
        frame = new MDIForm1(*context);
    }
    void TearDown() override {
        delete frame.data();
        ProgramFixture::TearDown();
    }

    // Turns null if the frame is destroyed during the test, and deleting null in TearDown is
    // harmless.
    QPointer<MDIForm1> frame;
};

TEST_F(DatabaseWindowAboutTest, TheAboutItemShowsTheSameBoxWhichOnlyOkCloses) {
    auto* window = new FormSubMain(*context, frame);
    bool shown = false;
    testing::WhenShown about("frmAbout", [&](QWidget& box) {
        shown = true;
        EXPECT_EQ(testing::findWidget<QLabel>(box, "lblVersion").text(), "Version 1.007");
        // Escape must open the contact dialog and leave the box standing. The handler is armed
        // before the key press so that it can answer that dialog as it appears.
        testing::WhenShown contact("DlgContactInfo", [](QWidget& dialog) { testing::clickButton(dialog, "OKButton"); });
        QTest::keyClick(&box, Qt::Key_Escape);
        EXPECT_TRUE(contact.fired());
        EXPECT_TRUE(box.isVisible());
        testing::clickButton(box, "cmdOK");
    });
    window->findChild<QAction*>("mnuAbout")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(context->openForms().Exists("frmAbout"));
}

}  // namespace
}  // namespace tarnwick
