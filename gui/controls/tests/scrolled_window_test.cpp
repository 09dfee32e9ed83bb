/*
 * Tests a container that shows scroll bars when its controls do not fit, first as plain arithmetic
 * and then with real widgets. ArrangeScrollBars decides from the contents' rectangles which bars
 * are needed and how far they reach, and ScrollOffset turns new bar values into distances to move.
 * The widget tests drive the same path through ScrolledWindow: a resize rearranges the bars, and a
 * change of a bar's value moves the visible controls. Contents are given in twips, widget
 * positions in pixels of 15 twips.
 */
#include "controls/scrolled_window.h"

#include "common/framework/form_conventions.h"
#include "common/testing/widget_finder.h"
#include "controls/control_tree.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::findWidget;

TEST(ScrollLayoutTest, BarsThatTheContentsNeed) {
    const std::vector<TwipRect> column = {{0, 0, 2205, 255}, {0, 7650, 2205, 255}};  // 31 rows of 255
    struct Case {
        const char* what;
        std::vector<TwipRect> contents;
        float width, height;
        bool horizontal, vertical, plug;
        std::int32_t hMax, hSmall, hLarge, vMax;
    };
    const std::vector<Case> cases = {
        {"no controls", {}, 2400, 8000, false, false, false, 0, 0, 0, 0},
        {"all inside", column, 2400, 8000, false, false, false, 0, 0, 0, 0},
        {"150 too wide", column, 2055, 8250, true, false, false, 150, 30, 1850, 0},
        {"just fits until the bar", column, 2055, 8010, true, true, true, 405, 81, 1620, 150},
        {"too high only", column, 2700, 4000, false, true, false, 0, 0, 0, 3905},
        {"too high, then too wide for the bar", column, 2400, 4000, true, true, true, 60, 12, 1930, 4160},
    };
    for (const Case& c : cases) {
        const ScrollLayout layout = ArrangeScrollBars(c.contents, c.width, c.height, 255, 255);
        EXPECT_EQ(layout.horizontal.needed, c.horizontal) << c.what;
        EXPECT_EQ(layout.vertical.needed, c.vertical) << c.what;
        EXPECT_EQ(layout.plugNeeded, c.plug) << c.what;
        EXPECT_EQ(layout.horizontal.Max, c.hMax) << c.what;
        EXPECT_EQ(layout.horizontal.SmallChange, c.hSmall) << c.what;
        EXPECT_EQ(layout.horizontal.LargeChange, c.hLarge) << c.what;
        EXPECT_EQ(layout.vertical.Max, c.vMax) << c.what;
    }
    const ScrollLayout both = ArrangeScrollBars(column, 2055, 8010, 255, 255);
    EXPECT_EQ(both.horizontal.place, (TwipRect{0, 7755, 1800, 255}));
    EXPECT_EQ(both.vertical.place, (TwipRect{1800, 0, 255, 7755}));
    EXPECT_EQ(both.plug, (TwipRect{1800, 7755, 255, 255}));

    // Apply returns how far to move from where the controls stand now, not from the start, and
    // remembers the new offset. Going from 150 to 100 therefore gives +50, and each change must be
    // applied exactly once.
    ScrollOffset offset;
    EXPECT_EQ(offset.Apply(150, 0), (std::pair<float, float>{-150, 0}));
    EXPECT_EQ(offset.Apply(100, 30), (std::pair<float, float>{50, -30}));
    EXPECT_EQ(offset.Apply(0, 0), (std::pair<float, float>{100, 30}));
    EXPECT_EQ(offset.x(), 0);
}

namespace {

// The record browser's column of 31 check boxes in its scrolled container.
class CheckBoxColumn : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(400, 700);
        window = new ScrolledWindow(&host);
        window->setObjectName("ScrolledWindow2");
        for (int i = 0; i < 31; ++i) {
            auto* box = new QCheckBox(QString("Field %1").arg(i + 1), window);
            box->setObjectName(QString("Check1(%1)").arg(i));
            moveInContainer(*box, {0, static_cast<float>(i) * 255, 2205, 255});
        }
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Sizes the window so that its inside is width x height twips (inside a one-pixel border).
    void setInside(float width, float height) { window->resize(twipsToPixels(width) + 2, twipsToPixels(height) + 2); }

    QScrollBar& bar(const char* name) { return findWidget<QScrollBar>(*window, name); }
    QWidget& box(int i) { return findWidget(*window, QString("Check1(%1)").arg(i)); }

    QWidget host;
    ScrolledWindow* window = nullptr;
};

}  // namespace

TEST_F(CheckBoxColumn, BarsFollowTheContents) {
    setInside(2400, 8010);
    EXPECT_TRUE(bar("HBar").isHidden());
    EXPECT_TRUE(bar("VBar").isHidden());
    EXPECT_TRUE(findWidget(*window, "Plug").isHidden());
    EXPECT_EQ(bar("HBar").value(), 0);

    setInside(2055, 8250);
    EXPECT_FALSE(bar("HBar").isHidden());
    EXPECT_TRUE(bar("VBar").isHidden());
    EXPECT_EQ(bar("HBar").maximum(), 150);
    EXPECT_EQ(bar("HBar").singleStep(), 30);
    EXPECT_EQ(bar("HBar").pageStep(), 1850);
    // Top is 1 + (8250 - 255) / 15 = 534, where the 1 is the border.
    EXPECT_EQ(bar("HBar").geometry(), QRect(1, 534, 137, 17));

    setInside(2055, 8010);
    EXPECT_FALSE(bar("HBar").isHidden());
    EXPECT_FALSE(bar("VBar").isHidden());
    EXPECT_FALSE(findWidget(*window, "Plug").isHidden());
    EXPECT_EQ(findWidget(*window, "Plug").geometry(), QRect(121, 518, 17, 17));
    EXPECT_EQ(window->BorderStyle(), 1);
}

// Hidden controls count when the contents are measured but are not moved when scrolling. The
// hidden box at 9000 ends at 9255, so the maximum is 9255 - 7905 = 1350 twips, or 90 pixels, the
// distance seen in the checks below.
TEST_F(CheckBoxColumn, ScrollingMovesTheVisibleControls) {
    box(30).hide();
    auto* far = new QCheckBox("far", window);
    far->setObjectName("Far");
    moveInContainer(*far, {0, 9000, 2205, 255});
    far->hide();  // hidden, yet beyond the edge: it makes the bar
    setInside(2700, 7905);
    ASSERT_FALSE(bar("VBar").isHidden());
    EXPECT_TRUE(bar("HBar").isHidden());
    EXPECT_EQ(bar("VBar").maximum(), 1350);

    // Dragging the thumb moves the controls at each step.
    QScrollBar& vertical = bar("VBar");
    // The scroll bar's own initStyleOption is protected, so the option is filled by hand to ask
    // the style where the thumb is.
    QStyleOptionSlider option;
    option.initFrom(&vertical);
    option.orientation = Qt::Vertical;
    option.minimum = vertical.minimum();
    option.maximum = vertical.maximum();
    option.sliderPosition = vertical.sliderPosition();
    option.sliderValue = vertical.value();
    option.pageStep = vertical.pageStep();
    option.singleStep = vertical.singleStep();
    const QPoint thumb =
        vertical.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &vertical).center();
    QTest::mousePress(&vertical, Qt::LeftButton, Qt::NoModifier, thumb);
    QTest::mouseMove(&vertical, thumb + QPoint(0, 20));
    const int firstStep = box(0).y();
    EXPECT_LT(firstStep, 0);
    QTest::mouseMove(&vertical, thumb + QPoint(0, 400));
    EXPECT_LT(box(0).y(), firstStep);
    QTest::mouseRelease(&vertical, Qt::LeftButton, Qt::NoModifier, thumb + QPoint(0, 400));
    EXPECT_EQ(vertical.value(), 1350);
    EXPECT_EQ(box(0).y(), 1 - 90);  // inside the one-pixel border
    EXPECT_EQ(box(29).y(), 1 + 29 * 17 - 90);
    EXPECT_EQ(box(30).y(), 1 + 30 * 17);  // hidden: not moved
    EXPECT_EQ(far->y(), 601);

    vertical.setValue(0);
    EXPECT_EQ(box(0).y(), 1);
    EXPECT_EQ(box(29).y(), 1 + 29 * 17);
}

TEST_F(CheckBoxColumn, AResizeWhileScrolledKeepsTheScroll) {
    setInside(2700, 4005);
    bar("VBar").setValue(bar("VBar").maximum());
    EXPECT_EQ(box(0).y(), 1 - 260);
    // Taller by a little: the contents measured at their unscrolled places still need the bar.
    setInside(2700, 4200);
    // Measured where they stood after scrolling, the contents would end at 7905 - 3900 = 4005 and
    // seem to fit into 4200. The maximum is instead 7905 - 4200 = 3705, and the old value 3900 is
    // brought down to it, which is 247 pixels.
    EXPECT_FALSE(bar("VBar").isHidden());
    EXPECT_EQ(bar("VBar").maximum(), 3705);
    EXPECT_EQ(box(0).y(), 1 - 247);  // at the new end
    bar("VBar").setValue(0);
    EXPECT_EQ(box(0).y(), 1);
}

// A 16-bit scroll value would end at 32767, but this maximum is 60000 + 255 - 4005 = 56250. At the
// end the box stands at 1 + 4000 - 3750 = 251 pixels. Refresh measures again and must keep the
// scroll value.
TEST_F(CheckBoxColumn, ContentsBeyond32767TwipsAreReached) {
    moveInContainer(box(30), {0, 60000, 2205, 255});
    setInside(2700, 4005);
    EXPECT_EQ(bar("VBar").maximum(), 56250);
    bar("VBar").setValue(56250);
    EXPECT_EQ(box(30).y(), 251);
    window->Refresh();
    EXPECT_EQ(bar("VBar").value(), 56250);
}
