/*
 * Tests a container widget that keeps its child controls in proportion when it is resized. Places
 * are recorded once, either by Init from text lines or at the first show, and later resizes are
 * worked out from those records. The object pane covers Init, tab pages and bad lines; the plain
 * area covers controls that fill the container, frames, minimised windows and scale factors.
 * Controls therefore have to be added, named and tagged before the recording. Pixel checks use 15
 * twips to a pixel and round.
 */
#include "controls/stretchable.h"

#include "controls/control_tree.h"

#include "common/framework/form_conventions.h"
#include "common/testing/widget_finder.h"
#include "ui/headless_user_interface.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::findWidget;

namespace {

// The parent owns the new control, so callers keep a plain pointer. The name is what layout lines
// and findWidget go by, and the default place is a filler that a later layout line replaces.
template <typename T>
T* add(QWidget* parent, const char* name, const TwipRect& place = {0, 0, 600, 300}) {
    auto* control = new T(parent);
    control->setObjectName(name);
    setTwipGeometry(*control, place);
    return control;
}

// The layout lines with which the main window initialises its database-object pane.
const std::vector<std::string> kObjectPaneLines = {
    "DBO_AliasCombo, 0, 240, 3135, 315",           "DBO_SSTab1, 0, 600, 3135, 4305",
    "DBO_TableList, 120, 500, 2895, 3570",         "DBO_ColumnList, -74880, 1560, 2895, 2595",
    "DBO_DsnText, -74880, 840, 2895, 315",         "DBO_DatabaseText, -74880, 1680, 2895, 315",
    "DBO_DbmsText, -74880, 2640, 2895, 315",       "DBO_AliasText, -74880, 3600, 2895, 315",
    "DBO_Label7, -74880, 360, 975, 255",           "DBO_Label8, -74880, 960, 735, 255",
    "DBO_Label, -74880, 1560, 735, 255",           "DBO_Label9, -74880, 2160, 1215, 255",
    "DBO_IndexTableCombo, -74880, 600, 2895, 315", "DBO_IndexCombo, -74880, 1200, 2895, 315",
    "DBO_IndexPropText, -74880, 1800, 2895, 315",  "DBO_IndexColumnList, -74880, 2400, 2895, 1425",
    "DBO_TableCombo, -74880, 760, 2895, 315",      "DBO_Label1, -74880, 1320, 855, 255",
    "DBO_Label3, -74880, 600, 855, 255",           "DBO_Label10, -74880, 1440, 855, 255",
    "DBO_Label11, -74880, 2400, 855, 255",         "DBO_Label2, -74880, 3360, 855, 255",
    "DBO_Label4, -74880, 480, 855, 255",           "DBO_Label1, 0, 0, 735, 255",
};

// The main window's database-object pane: an alias box above a tab control of four pages.
class ObjectPane : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(640, 480);
        pane = new Stretchable(userInterface, &host);
        pane->setObjectName("DBO_Stretch");
        setTwipGeometry(*pane, {0, 0, 3135, 4935});
        add<QLabel>(pane, "DBO_Label1");
        add<QComboBox>(pane, "DBO_AliasCombo");
        add<QPushButton>(pane, "CmdMakeQuery", {2700, 0, 375, 240});
        auto* tabs = add<QTabWidget>(pane, "DBO_SSTab1");
        // The letters choose the widget class in the loop below: L a list, l a label, c a combo
        // box, t a line edit.
        const std::vector<std::vector<std::pair<const char*, char>>> pages = {
            {{"DBO_TableList", 'L'}},
            {{"DBO_Label4", 'l'}, {"DBO_TableCombo", 'c'}, {"DBO_Label6", 'l'}, {"DBO_ColumnList", 'L'}},
            {{"DBO_Label7", 'l'},
             {"DBO_IndexTableCombo", 'c'},
             {"DBO_Label8", 'l'},
             {"DBO_IndexCombo", 'c'},
             {"DBO_Label", 'l'},
             {"DBO_IndexPropText", 't'},
             {"DBO_Label9", 'l'},
             {"DBO_IndexColumnList", 'L'}},
            {{"DBO_Label2", 'l'},
             {"DBO_AliasText", 't'},
             {"DBO_Label3", 'l'},
             {"DBO_DsnText", 't'},
             {"DBO_Label10", 'l'},
             {"DBO_DatabaseText", 't'},
             {"DBO_Label11", 'l'},
             {"DBO_DbmsText", 't'}},
        };
        const char* captions[] = {"Table", "Column", "Index", "Data Surce"};
        for (std::size_t i = 0; i < pages.size(); ++i) {
            auto* page = new QWidget;
            // addTab makes the tab control the owner of the page.
            tabs->addTab(page, captions[i]);
            for (const auto& [name, kind] : pages[i]) {
                if (kind == 'L') add<QListWidget>(page, name);
                if (kind == 'l') add<QLabel>(page, name);
                if (kind == 'c') add<QComboBox>(page, name);
                if (kind == 't') add<QLineEdit>(page, name);
            }
        }
    }

    void showHost() {
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    TwipRect place(const char* name) { return placeInContainer(findWidget(host, name)); }

    ui::HeadlessUserInterface userInterface;
    QWidget host;
    Stretchable* pane = nullptr;
};

}  // namespace

// Init sets each named control's place and then records the layout. The four records are the
// label, the alias combo box, the button that no line names, and the tab control; controls on the
// pages are not among them. Widgets stand on whole pixels, so a top of 500 twips becomes 33 pixels
// and reads back as 495. Only top and width of the combo box are compared, as it keeps a height of
// its own.
TEST_F(ObjectPane, LayoutLinesPlaceTheControlsAndRecordThem) {
    pane->Init(kObjectPaneLines, 3135, 4935);
    EXPECT_TRUE(userInterface.requests().empty());
    ASSERT_TRUE(pane->Recorded());
    EXPECT_EQ(pane->layout().BaseWidth, 3135);
    EXPECT_EQ(pane->layout().RecordCount(), 4);  // the controls placed directly in the pane

    EXPECT_EQ(place("DBO_Label1"), (TwipRect{0, 0, 735, 255}));  // the later of its two lines
    const TwipRect combo = place("DBO_AliasCombo");
    EXPECT_EQ(combo.top, 240);
    EXPECT_EQ(combo.width, 3135);
    EXPECT_EQ(place("DBO_SSTab1"), (TwipRect{0, 600, 3135, 4305}));
    // Controls of the pages count from the tab control; "-74880" is 120 on a page not showing.
    EXPECT_EQ(place("DBO_TableList"), (TwipRect{120, 495, 2895, 3570}));
    EXPECT_EQ(place("DBO_ColumnList"), (TwipRect{120, 1560, 2895, 2595}));
    EXPECT_EQ(place("DBO_Label9"), (TwipRect{120, 2160, 1215, 255}));
    EXPECT_EQ(place("DBO_Label6"), (TwipRect{30, 390, 600, 300}));  // named by no line: where it was on its page

    // A second Init places again but records nothing.
    pane->Init({"DBO_Label1, 1500, 0, 735, 255"}, 6000, 6000);
    // The base stays at 3135 although this Init was given 6000, so later resizes still scale from
    // the first recording.
    EXPECT_EQ(place("DBO_Label1").left, 1500);
    EXPECT_EQ(pane->layout().BaseWidth, 3135);
    EXPECT_EQ(pane->layout().RecordCount(), 4);
}

// Doubling the width shows the rules side by side. The label keeps its 735 and is centred anew at
// 367.5 twips, which is 24.5 pixels and rounds to 25. The list on the page grows by the 3135 twips
// the tab control gained, from 2895 to 6030, instead of doubling to 5790.
TEST_F(ObjectPane, ResizeKeepsTheProportions) {
    pane->Init(kObjectPaneLines, 3135, 4935);
    showHost();
    // The spy is attached after the window is shown, so it counts only the resizes made below.
    QSignalSpy resized(pane, &Stretchable::Resize);
    const int comboHeight = findWidget(host, "DBO_AliasCombo").height();

    setTwipGeometry(*pane, {0, 0, 6270, 4935});
    EXPECT_EQ(resized.count(), 1);
    EXPECT_FLOAT_EQ(pane->ScaleFactorWidth(), 2);
    EXPECT_FLOAT_EQ(pane->ScaleFactorHeight(), 1);
    EXPECT_EQ(findWidget(host, "DBO_Label1").geometry(), QRect(25, 0, 49, 17));  // 367.5 twips, 735 wide
    EXPECT_EQ(findWidget(host, "DBO_AliasCombo").geometry(), QRect(0, 16, 418, comboHeight));
    EXPECT_EQ(place("DBO_SSTab1"), (TwipRect{0, 600, 6270, 4305}));
    // The pages follow the tab control: wider by as much as it grew, the labels as they were.
    EXPECT_EQ(place("DBO_TableList").width, 6030);
    EXPECT_EQ(place("DBO_ColumnList").left, 120);
    EXPECT_EQ(place("DBO_Label9").width, 1215);

    // Narrower again: the same places as at first.
    setTwipGeometry(*pane, {0, 0, 3135, 4935});
    // The places come from the records and not from the current pixels: the label stood at 25
    // pixels, or 375 twips instead of 367.5, and such rounding must not add up over many resizes.
    EXPECT_EQ(findWidget(host, "DBO_Label1").geometry(), QRect(0, 0, 49, 17));
    EXPECT_EQ(place("DBO_TableList").width, 2895);
    EXPECT_EQ(resized.count(), 2);
}

// Init reports a bad line through the user interface instead of throwing, and stops there. The
// second line of each case is valid and would move the combo box to 2400, so its top of 0 shows
// that the line was not reached. As nothing gets recorded, one pane can serve all the cases in
// turn.
TEST_F(ObjectPane, BadLayoutLinesAreShownAndRecordNothing) {
    struct Case {
        std::vector<std::string> lines;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"DBO_Label1, 0, 0, 735", "DBO_AliasCombo, 0, 2400, 3135, 315"},
         "Layout line \"DBO_Label1, 0, 0, 735\" has 4 parts; it needs a name and four numbers."},
        {{"DBO_Label1, 0, x, 735, 255", "DBO_AliasCombo, 0, 2400, 3135, 315"},
         "Layout line \"DBO_Label1, 0, x, 735, 255\" has \"x\" where a number of twips belongs."},
        {{"DBO_Nothing, 0, 0, 735, 255", "DBO_AliasCombo, 0, 2400, 3135, 315"},
         "Layout line \"DBO_Nothing, 0, 0, 735, 255\" names no control of the window."},
    };
    for (const Case& c : cases) {
        userInterface.clear();
        pane->Init(c.lines, 3135, 4935);
        EXPECT_EQ(userInterface.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(place("DBO_AliasCombo").top, 0);  // the later line was not applied
        EXPECT_FALSE(pane->Recorded());
    }
    showHost();  // so the first show records
    EXPECT_TRUE(pane->Recorded());
    EXPECT_EQ(pane->layout().BaseWidth, 3135);

    userInterface.clear();
    // The named control is looked up in the window of a contained control, so a container without
    // children has no place to search and says so before any line counts.
    Stretchable empty(userInterface);
    empty.Init({"DBO_Label1, 0, 0, 735, 255"}, 100, 100);
    EXPECT_EQ(userInterface.messages(),
              std::vector<std::string>{"The layout container holds no control to find its window by."});
}

namespace {

// A container of 3000 x 3000 twips in a window; each test places its controls, then shows it.
class StretchableArea : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(400, 400);
        area = new Stretchable(userInterface, &host);
        setTwipGeometry(*area, {0, 0, 3000, 3000});
    }

    // Showing the window is what records the places here, since these tests never call Init.
    // Controls and tags have to be in place before the call.
    void showHost() {
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    ui::HeadlessUserInterface userInterface;
    QWidget host;
    Stretchable* area = nullptr;
};

}  // namespace

// A control tagged "WHOLE" takes the full container whatever place it had, so 2985 twips become
// the whole 200 pixels. The tag is compared with its case, which leaves "whole" to the usual
// proportions: 100 pixels double to 200 in width and grow to 150 in height. A hidden control keeps
// its 199 pixels until it is shown and Refresh lays out again.
TEST_F(StretchableArea, WholeControlsFillTheContainer) {
    Stretchable* results = area;
    auto* text = add<QPlainTextEdit>(results, "txtQResult", {0, 0, 2985, 2985});
    setTag(*text, "WHOLE");
    auto* grid = add<QListWidget>(results, "DataGridQuery", {0, 0, 2985, 2985});
    setTag(*grid, "WHOLE");
    grid->hide();
    auto* other = add<QPlainTextEdit>(results, "Other", {0, 0, 1500, 1500});
    setTag(*other, "whole");  // not the word: kept in proportion
    showHost();
    EXPECT_EQ(text->geometry(), QRect(0, 0, 200, 200));

    setTwipGeometry(*results, {0, 0, 6000, 4500});
    EXPECT_EQ(text->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(other->geometry(), QRect(0, 0, 200, 150));
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 199, 199));  // hidden: left alone
    grid->show();
    text->hide();
    results->Refresh();
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 400, 300));
}

// Unlike controls on tab pages, those inside a frame are recorded with the rest, which makes
// three. The text box is 1005 twips wide and is raised to the minimum of 1900, or 127 pixels, at
// the first show. At double width the recorded 1005 becomes 2010, which is above the minimum and
// stays, so the result is 134 pixels and not twice 127.
TEST_F(StretchableArea, FramesTakeTheirControlsAlong) {
    auto* frame = add<QGroupBox>(area, "Frame1", {0, 0, 3000, 1500});
    auto* text = add<QLineEdit>(frame, "Text1", {150, 300, 1005, 315});
    auto* label = add<QLabel>(frame, "Label1", {0, 0, 600, 255});
    showHost();
    EXPECT_EQ(area->layout().RecordCount(), 3);
    EXPECT_EQ(text->geometry(), QRect(10, 20, 127, 21));   // 1005 twips become 1900 in a frame
    EXPECT_EQ(label->geometry().topLeft(), QPoint(1, 1));  // at least 10 twips from the frame's edge

    setTwipGeometry(*area, {0, 0, 6000, 3000});
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 400, 100));
    EXPECT_EQ(text->geometry(), QRect(20, 20, 134, 21));  // 2010 twips
}

// While the window is minimised a resize neither moves controls, nor emits Resize, nor changes the
// scale factor. Restoring the window makes up for it with the container's current size: left 300
// and width 1500 are doubled to 40 and 200 pixels.
TEST_F(StretchableArea, NothingWhileMinimisedAndScaleFactors) {
    auto* text = add<QLineEdit>(area, "Text1", {300, 300, 1500, 300});
    showHost();
    QSignalSpy resized(area, &Stretchable::Resize);

    host.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(host.isMinimized());
    setTwipGeometry(*area, {0, 0, 6000, 3000});
    EXPECT_EQ(text->geometry(), QRect(20, 20, 100, 20));
    EXPECT_EQ(resized.count(), 0);
    EXPECT_FLOAT_EQ(area->ScaleFactorWidth(), 1);

    host.setWindowState(Qt::WindowNoState);  // shown again: laid out for the size it has
    EXPECT_EQ(text->geometry(), QRect(40, 20, 200, 20));

    // Moved off its place by hand, the text box reveals whether a layout took place: a new layout
    // brings it back to 40, 20, and none leaves it at 0, 0.
    text->move(0, 0);
    area->SetScaleFactors(1, 1);  // the factors it has: nothing happens
    EXPECT_EQ(text->geometry(), QRect(0, 0, 200, 20));
    area->setScaleFactorWidth(2);  // a new factor re-lays out at once
    EXPECT_EQ(text->geometry(), QRect(40, 20, 200, 20));

    QSignalSpy clicked(area, &Stretchable::Click);
    QSignalSpy doubleClicked(area, &Stretchable::DblClick);
    // The point lies inside the area's 400 x 200 pixels and clear of the text box. A double click
    // brings ordinary presses and releases with it, so Click is only given a lower bound while
    // DblClick must come exactly once.
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    EXPECT_GE(clicked.count(), 1);
    EXPECT_EQ(doubleClicked.count(), 1);
    area->setMousePointer(MousePointer::Hourglass);
    EXPECT_EQ(area->MousePointer(), MousePointer::Hourglass);
}
