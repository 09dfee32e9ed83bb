#include "controls/draggable_text.h"

#include "common/framework/form_conventions.h"
#include "common/testing/mouse_actions.h"
#include "common/testing/widget_finder.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::dragMouse;
using tarnwick::testing::findWidget;

TEST(DragBoxTest, LayoutAndBands) {
    DragBox box;
    EXPECT_EQ(box.Layout(3000, 315).text, (TwipRect{45, 45, 2910, 225}));
    EXPECT_EQ(box.Layout(3000, 315).corner, (TwipRect{2955, 270, 45, 45}));
    EXPECT_EQ(box.Layout(3000, 60).text.height, 8);
    box.HandleSize = 0;
    EXPECT_EQ(box.Layout(3000, 315).text, (TwipRect{0, 0, 3000, 315}));

    box.HandleSize = 45;
    struct Case {
        float x, y;
        Band band;
    };
    const std::vector<Case> cases = {
        {1500, 10, Band::Top},    {1500, 1490, Band::Bottom}, {1500, 750, Band::None},  // the middle line
        {10, 750, Band::Left},    {2990, 750, Band::Right},   {10, 40, Band::None},     // a corner square
        {2990, 1460, Band::None}, {10, 45, Band::None},       {45, 750, Band::Left},
    };
    for (const Case& c : cases) EXPECT_EQ(box.BandAt(c.x, c.y, 3000, 1500), c.band) << c.x << "," << c.y;
}

TEST(DragBoxTest, MovesAndResizesStayInsideTheParent) {
    const DragBox box;
    const TwipRect place{1500, 1500, 3000, 1500};
    struct Case {
        const char* what;
        TwipRect moved;
    };
    EXPECT_EQ(box.Move(place, -3000, 0, 9000, 6000), (TwipRect{0, 1500, 3000, 1500}));
    EXPECT_EQ(box.Move(place, 9000, 9000, 9000, 6000), (TwipRect{6000, 4500, 3000, 1500}));
    EXPECT_EQ(box.Move(place, 0, 0, 10, 10), place);            // no move, nothing clamped
    EXPECT_EQ(box.Move(place, 15, 0, 2000, 6000).left, -1000);  // larger than its parent: on its right edge

    EXPECT_EQ(box.Resize(place, 9000, 0, 9000, 6000).width, 7500);
    EXPECT_EQ(box.Resize(place, -9000, -9000, 9000, 6000), (TwipRect{1500, 1500, 240, 240}));
    DragBox limited;
    limited.MaxWidth = 3600;
    EXPECT_EQ(limited.Resize(place, 1000, 0, 9000, 6000).width, 3600);
}

namespace {

// A movable text box of 200 x 100 pixels at 100, 100 in a parent of 600 x 400.
class MovableText : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(600, 400);
        box = new DraggableText(&parent);
        box->setGeometry(100, 100, 200, 100);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    QWidget& text() { return *findWidget<QPlainTextEdit>(*box, "TheText").viewport(); }

    QWidget parent;
    DraggableText* box = nullptr;
};

}  // namespace

TEST_F(MovableText, LayoutFollowsTheSize) {
    EXPECT_EQ(findWidget(*box, "TheText").geometry(), QRect(3, 3, 194, 94));
    EXPECT_EQ(findWidget(*box, "Corner").geometry(), QRect(197, 97, 3, 3));
    box->resize(200, 21);                                 // 315 twips
    EXPECT_EQ(findWidget(*box, "TheText").height(), 15);  // 225 twips
    box->resize(200, 4);                                  // 60 twips
    EXPECT_EQ(findWidget(*box, "TheText").height(), 1);   // 8 twips
    box->setHandleSize(-5);
    EXPECT_EQ(box->HandleSize(), 0);
    EXPECT_EQ(findWidget(*box, "TheText").geometry(), QRect(0, 0, 200, 4));
    EXPECT_EQ(box->text(), "DraggableText");
    EXPECT_EQ(findWidget<QTimer>(*box, "Timer1").interval(), 200);
    EXPECT_FALSE(findWidget<QTimer>(*box, "Timer1").isActive());
}

TEST_F(MovableText, TheTextMovesTheBoxInsideItsParent) {
    QTimer& timer = findWidget<QTimer>(*box, "Timer1");
    QTest::mousePress(&text(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    EXPECT_TRUE(timer.isActive());
    QTest::mouseMove(&text(), QPoint(30, 50));
    EXPECT_EQ(text().cursor().shape(), Qt::ArrowCursor);  // dragging
    EXPECT_EQ(box->pos(), QPoint(80, 110));
    QTest::mouseMove(&text(), QPoint(-200, 50));  // the text moved with the box: 10 further down
    EXPECT_EQ(box->pos(), QPoint(0, 120));        // stops at the parent's left edge
    QTest::mouseRelease(&text(), Qt::LeftButton, Qt::NoModifier, QPoint(-200, 50));
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(text().cursor().shape(), Qt::IBeamCursor);

    dragMouse(text(), Qt::RightButton, QPoint(50, 40), QPoint(900, 40), 2);
    EXPECT_EQ(box->pos(), QPoint(400, 120));  // its right edge on the parent's
}

TEST_F(MovableText, BandsMoveAndResizeTheEdges) {
    // The middle line and the corner squares of the band start nothing.
    dragMouse(*box, Qt::LeftButton, QPoint(100, 50), QPoint(150, 90));
    dragMouse(*box, Qt::LeftButton, QPoint(1, 1), QPoint(50, 50));
    EXPECT_EQ(box->geometry(), QRect(100, 100, 200, 100));

    // The left band moves the left edge; the right edge stays.
    dragMouse(*box, Qt::LeftButton, QPoint(1, 50), QPoint(-29, 50), 1);
    EXPECT_EQ(box->geometry(), QRect(70, 100, 230, 100));
    // At the parent's edge the move is clamped but the resize is not: the box widens.
    box->move(0, 100);
    dragMouse(*box, Qt::LeftButton, QPoint(1, 50), QPoint(-9, 50), 1);
    EXPECT_EQ(box->geometry(), QRect(0, 100, 240, 100));

    // The right band: at most 20 twips a move outward, as far as the parent's edge.
    box->setGeometry(100, 100, 200, 100);
    const QPoint right(198, 50);
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, right);
    QTest::mouseMove(box, right + QPoint(30, 0));
    EXPECT_EQ(box->width(), 201);
    for (int i = 0; i < 400; ++i) QTest::mouseMove(box, right + QPoint(300 + i, 0));
    EXPECT_EQ(box->width(), 500);  // reaches the parent's right edge
    QTest::mouseMove(box, QPoint(-500, 50));
    EXPECT_EQ(box->width(), 16);  // inward at once, down to 240 twips
    QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(-500, 50));

    // The top band, and the corner that resizes freely.
    box->setGeometry(100, 100, 200, 100);
    dragMouse(*box, Qt::LeftButton, QPoint(100, 1), QPoint(100, -19), 1);
    EXPECT_EQ(box->geometry(), QRect(100, 80, 200, 120));
    dragMouse(findWidget(*box, "Corner"), Qt::LeftButton, QPoint(1, 1), QPoint(41, 21), 1);
    EXPECT_EQ(box->geometry(), QRect(100, 80, 240, 140));
}

TEST_F(MovableText, NotDraggable) {
    box->setDraggable(false);
    EXPECT_TRUE(findWidget(*box, "Corner").isHidden());
    EXPECT_EQ(box->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(box->palette().color(QPalette::Window), parent.palette().color(QPalette::Window));
    dragMouse(*box, Qt::LeftButton, QPoint(1, 50), QPoint(-29, 50), 1);
    dragMouse(text(), Qt::LeftButton, QPoint(50, 40), QPoint(80, 60), 1);
    EXPECT_EQ(box->geometry(), QRect(100, 100, 200, 100));
    box->setDraggable(true);
    EXPECT_FALSE(findWidget(*box, "Corner").isHidden());
    EXPECT_EQ(box->cursor().shape(), Qt::SizeAllCursor);
}

TEST_F(MovableText, TextProperties) {
    QSignalSpy changed(box, &DraggableText::Change);
    box->setText("line one\nline two");
    EXPECT_EQ(changed.count(), 1);
    box->setSelStart(5);
    box->setSelLength(3);
    EXPECT_EQ(box->SelText(), "one");
    box->setSelText("1");
    EXPECT_EQ(box->text(), "line 1\nline two");
    EXPECT_EQ(box->SelLength(), 0);

    box->setMaxLength(20);
    auto& edit = findWidget<QPlainTextEdit>(*box, "TheText");
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, "abcdefghij");
    EXPECT_EQ(box->text(), "line 1\nline twoabcde");  // 20 characters at most from the keyboard

    box->setLocked(true);
    EXPECT_TRUE(edit.isReadOnly());
    box->setMinWidth(20);
    EXPECT_EQ(box->MinWidth(), 20);
    EXPECT_EQ(box->box().MinWidth, 300);
    box->setHandleSize(2);
    EXPECT_EQ(box->box().HandleSize, 30);
}
