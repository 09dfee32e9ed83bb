/*
 * Runs the pane containers as real widgets on a shown window, nested as in the main window, and
 * compares the resulting pixel geometry. The fixture builds the tree once per test; the tests then
 * hide, drag, resize, re-tag, add or delete panes and check that the containers arrange themselves
 * again. Sizes go in as twips and come out as pixels at 15 twips each, so many expected values are
 * rounded. Hiding, resizing and tag changes take effect within the call, whereas controls added or
 * deleted are checked after the event loop has run.
 */
#include "controls/paned_window.h"
#include "controls/stretchable.h"

#include "common/framework/form_conventions.h"
#include "common/testing/mouse_actions.h"
#include "common/testing/widget_finder.h"
#include "ui/headless_user_interface.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::findWidget;

namespace {

// The pane belongs to its parent, so callers may drop the returned pointer. Of the place given,
// the size along the container's direction matters, as the starting size of the pane; the
// container chooses the position.
QWidget* makePane(QWidget* parent, const char* name, const char* paneTag, const TwipRect& place) {
    auto* pane = new QWidget(parent);
    pane->setObjectName(name);
    setTag(*pane, paneTag);
    setTwipGeometry(*pane, place);
    return pane;
}

// The main window's panes: in its proportional container, the object pane beside a stacked
// query/result container.
class MainWindowPanes : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(800, 600);
        auto* stretchMain = new Stretchable(userInterface, &host);
        stretchMain->setObjectName("StretchMain");
        stretchMain->setGeometry(0, 0, 600, 400);
        auto* main = new PanedWindow(stretchMain);
        main->setObjectName("PWinMain");
        // This tag makes the container fill the stretchable on first show. It is set to 599 x 399
        // below, so the heights of 400 expected in the tests depend on it.
        setTag(*main, "WHOLE");
        main->setVertical(false);
        main->setGeometry(0, 0, 599, 399);
        makePane(main, "DBO_Stretch", "PaneNum=1;PaneMin=480;PaneMax=10000;", {0, 0, 3135, 4935});
        auto* querySide = new PanedWindow(main);
        querySide->setObjectName("PanedWindow1");
        setTag(*querySide, "PaneNum=2;PaneMin=720;PaneMax=50000;");
        // 50000 is far more than the window offers; the pane ends up with what is left beside the
        // first one.
        setTwipGeometry(*querySide, {0, 0, 50000, 4935});
        auto* query = new QPlainTextEdit(querySide);
        query->setObjectName("txtQuery");
        setTag(*query, "PaneNum=1;PaneMin=100;PaneMax=10000;");
        setTwipGeometry(*query, {0, 0, 5000, 1215});
        // The last token has no closing semicolon, so its maximum reads as the default of 10000
        // and not as 50000. The 4745 twips this pane gets here stay below either.
        makePane(querySide, "StretQryRst", "PaneNum=2;PaneMin=720;PaneMax=50000", {0, 0, 5000, 50000});
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    QWidget& widget(const char* name) { return findWidget(host, name); }
    PanedWindow& container(const char* name) { return findWidget<PanedWindow>(host, name); }

    // Declared before host and so destroyed after it: the stretchable inside host keeps a
    // reference to this object.
    ui::HeadlessUserInterface userInterface;
    QWidget host;
};

}  // namespace

TEST_F(MainWindowPanes, PanesShareTheContainers) {
    // Side by side 9000 twips: 3135 for the object pane, a 40-twip sash, 5825 for the rest.
    EXPECT_EQ(widget("DBO_Stretch").geometry(), QRect(0, 0, 209, 400));
    // The pane starts at 3135 + 40 = 3175 twips, 211.67 pixels, rounded to 212, and its 5825 twips
    // round to 388 pixels.
    EXPECT_EQ(widget("PanedWindow1").geometry(), QRect(212, 0, 388, 400));
    // Stacked 6000 twips: 1215, a sash at 1235, and the rest from 1255.
    EXPECT_EQ(widget("txtQuery").geometry(), QRect(0, 0, 388, 81));
    EXPECT_EQ(widget("StretQryRst").geometry(), QRect(0, 84, 388, 316));
    // The layout keeps twips, so this value is exact where the widget geometry is rounded.
    EXPECT_EQ(container("PanedWindow1").layout().SashPositions.front(), 1235);
}

TEST_F(MainWindowPanes, PointersOverPanesAndSashes) {
    EXPECT_EQ(mousePointer(container("PWinMain")), MousePointer::SizeWE);
    EXPECT_EQ(mousePointer(container("PanedWindow1")), MousePointer::SizeNS);  // a nested container keeps its own
    EXPECT_EQ(mousePointer(widget("txtQuery")), MousePointer::Arrow);
    EXPECT_EQ(mousePointer(widget("DBO_Stretch")), MousePointer::Arrow);

    PanedWindow& querySide = container("PanedWindow1");
    // Pixel 82 is 1230 twips, inside the sash that runs from 1215 to 1255 between the two panes.
    QTest::mousePress(&querySide, Qt::LeftButton, Qt::NoModifier, QPoint(100, 82));
    EXPECT_EQ(querySide.cursor().shape(), Qt::SizeVerCursor);
    QTest::mouseRelease(&querySide, Qt::LeftButton, Qt::NoModifier, QPoint(100, 82));
}

TEST_F(MainWindowPanes, HiddenPaneClosesUp) {
    widget("txtQuery").hide();
    // No events are processed before this check, so the container has to close up within hide
    // itself, and open again within show.
    EXPECT_EQ(widget("StretQryRst").geometry(), QRect(0, 0, 388, 400));
    EXPECT_EQ(container("PanedWindow1").layout().SashCount, 0);
    widget("txtQuery").show();
    // The query box kept its own height while hidden, so it takes its 81 pixels back and the other
    // pane shrinks to make room.
    EXPECT_EQ(widget("txtQuery").geometry(), QRect(0, 0, 388, 81));
    EXPECT_EQ(widget("StretQryRst").geometry(), QRect(0, 84, 388, 316));
}

TEST_F(MainWindowPanes, DraggedSashStopsAtTheMinimums) {
    PanedWindow& querySide = container("PanedWindow1");
    tarnwick::testing::dragMouse(querySide, Qt::LeftButton, QPoint(100, 82), QPoint(100, 395), 8);
    // The lower pane stops at 720 / 15 = 48 pixels, hence at 400 - 48 = 352. The upper one gets
    // 6000 - 40 - 720 = 5240 twips, which is 349 pixels.
    EXPECT_EQ(widget("StretQryRst").geometry(), QRect(0, 352, 388, 48));  // 720 twips
    EXPECT_EQ(widget("txtQuery").height(), 349);
    EXPECT_FALSE(querySide.layout().Dragging);

    // Any button drags: the right one upwards, until the query box is 100 twips high.
    const int sash = widget("StretQryRst").y() - 1;
    tarnwick::testing::dragMouse(querySide, Qt::RightButton, QPoint(100, sash), QPoint(100, 2), 8);
    // The minimum of 100 twips is 6.67 pixels, rounded to 7.
    EXPECT_EQ(widget("txtQuery").height(), 7);
    EXPECT_EQ(widget("StretQryRst").y(), 10);
    // The lower pane must take up what the upper one gave, so its bottom edge stays on the
    // container's.
    EXPECT_EQ(widget("StretQryRst").y() + widget("StretQryRst").height(), 400);

    // A press away from the sashes starts nothing.
    tarnwick::testing::dragMouse(querySide, Qt::LeftButton, QPoint(100, 398), QPoint(100, 200));
    EXPECT_EQ(widget("StretQryRst").y(), 10);
}

// After a drag the sizing pointer is where the sash went, and no longer where it was.
TEST_F(MainWindowPanes, TheSashKeepsItsPointerAtItsNewPlace) {
    PanedWindow& querySide = container("PanedWindow1");
    tarnwick::testing::dragMouse(querySide, Qt::LeftButton, QPoint(100, 82), QPoint(100, 200), 4);
    const int sash = widget("StretQryRst").y() - 2;
    // Without this the later checks could pass on a sash that had hardly left pixel 82.
    ASSERT_GT(sash, 150);
    // The sash's middle is 20 twips, or 1.33 pixels, above the lower pane's top, so it falls about
    // 0.67 below the pixel chosen here. The tolerance takes up the rounding to whole pixels.
    EXPECT_NEAR(querySide.layout().SashPositions.front() / kTwipsPerPixel, sash + 0.5, 1.5);
    QTest::mouseMove(&querySide, QPoint(100, sash));
    EXPECT_EQ(querySide.cursor().shape(), Qt::SizeVerCursor);
    // where the sash was, the pointer is the query box's again
    const float width = static_cast<float>(querySide.width() * kTwipsPerPixel);
    const float height = static_cast<float>(querySide.height() * kTwipsPerPixel);
    // The layout is asked directly because pixel 82 is now covered by the query box, which has a
    // pointer of its own.
    EXPECT_EQ(querySide.layout().SashPointer(100 * kTwipsPerPixel, 82 * kTwipsPerPixel, width, height),
              MousePointer::Arrow);
    EXPECT_EQ(
        querySide.layout().SashPointer(100 * kTwipsPerPixel, static_cast<float>(sash * kTwipsPerPixel), width, height),
        MousePointer::SizeNS);
}

TEST_F(MainWindowPanes, GrowthGoesToTheLastPane) {
    // The stretchable passes its new size on to the container that fills it: 12000 twips less 3135
    // and the sash leave 8825, or 588 pixels, for the last pane.
    findWidget<Stretchable>(host, "StretchMain").resize(800, 400);
    EXPECT_EQ(widget("PWinMain").geometry(), QRect(0, 0, 800, 400));
    EXPECT_EQ(widget("DBO_Stretch").width(), 209);
    EXPECT_EQ(widget("PanedWindow1").geometry(), QRect(212, 0, 588, 400));
    // A container also arranges its panes when it is resized directly: 7500 - 1255 = 6245 twips
    // give the last pane 416 pixels.
    container("PanedWindow1").resize(588, 500);
    EXPECT_EQ(widget("txtQuery").height(), 81);
    EXPECT_EQ(widget("StretQryRst").geometry(), QRect(0, 84, 588, 416));
}

TEST_F(MainWindowPanes, PanesFollowTheirTagsAndControlsComingAndGoing) {
    PanedWindow& querySide = container("PanedWindow1");
    PanedWindow::SetTagToken(widget("txtQuery"), "PaneMin", "1800");
    // The rewritten token moves to the end of the tag, behind PaneMax.
    EXPECT_EQ(tag(widget("txtQuery")), "PaneNum=1;PaneMax=10000;PaneMin=1800;");
    EXPECT_EQ(PanedWindow::GetTagToken(widget("txtQuery"), "panemin", "0"), "1800");
    EXPECT_EQ(querySide.layout().Panes[0].PaneMin, 1800);  // read again at once
    EXPECT_EQ(widget("txtQuery").height(), 81);            // a pane smaller than its minimum keeps its size

    // A control without a usable pane number stays where it is; the panes keep their places.
    auto* stray = new QLabel("stray", &querySide);
    stray->setObjectName("stray");
    setTag(*stray, "PaneNum=9;");
    stray->setGeometry(5, 6, 50, 20);
    stray->show();
    // A new child is taken up through the event loop, so the checks have to wait for it. The same
    // holds for the third pane and the deletion below.
    QApplication::processEvents();
    EXPECT_EQ(stray->geometry(), QRect(5, 6, 50, 20));
    EXPECT_EQ(widget("txtQuery").height(), 81);

    // A third pane added later takes its place once built; a pane deleted leaves the rest arranged.
    auto* third = new QTableView(&querySide);
    third->setObjectName("DataGrid");
    setTag(*third, "PaneNum=3;PaneMin=300;");
    third->show();
    QApplication::processEvents();
    EXPECT_EQ(querySide.layout().SashCount, 2);
    EXPECT_EQ(mousePointer(*third), MousePointer::Default);  // a data grid keeps its own pointer
    // The new pane has the highest number, so it is now the one that ends at the container's
    // bottom.
    EXPECT_EQ(third->y() + third->height(), 400);
    // Deleting the middle pane leaves a gap in the numbers, 1 and 3, which does no harm: the two
    // remaining panes share one sash.
    delete &widget("StretQryRst");
    QApplication::processEvents();
    EXPECT_EQ(querySide.layout().SashCount, 1);
    EXPECT_EQ(third->y() + third->height(), 400);
}

TEST(PanedWindowTest, FourteenVisiblePanesAndProperties) {
    QWidget host;
    auto* panes = new PanedWindow(&host);
    panes->setGeometry(0, 0, 300, 14 * 20 + 13 * 2);
    // 30 twips are 2 pixels and a pane of 300 twips is 20, so the height of 306 fits exactly and
    // pane 14 starts at 13 * 22 = 286.
    panes->setSashSize(30);
    for (int i = 1; i <= 14; ++i)
        makePane(panes, qPrintable(QString("pane%1").arg(i)), qPrintable(QString("PaneNum=%1;").arg(i)),
                 {0, 0, 4500, 300});
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(panes->layout().SashCount, 13);
    EXPECT_EQ(findWidget(host, "pane14").geometry(), QRect(0, 286, 300, 20));

    EXPECT_EQ(panes->SashSize(), 30);
    EXPECT_FALSE(panes->LoadControls());
    panes->setBorderStyle(1);
    // The border takes one pixel on each side, 300 x 306 becoming 298 x 304, and the panes are
    // laid out inside it, starting at 1, 1.
    EXPECT_EQ(panes->contentsRect(), QRect(1, 1, 298, 304));
    EXPECT_EQ(findWidget(host, "pane1").geometry().topLeft(), QPoint(1, 1));
    panes->setBackColor(Qt::red);
    EXPECT_EQ(panes->BackColor(), QColor(Qt::red));
}
