/*
 * Converts between twips and pixels, stores tags, geometry and pointers on widgets, parses control
 * array names and unloads windows. Unload asks a window to close and, if it accepts, leaves the
 * deletion to a deferred event. The unload tests therefore send the DeferredDelete events
 * themselves and then look at a QPointer, which becomes null when its object is destroyed.
 */
#include "common/framework/form_conventions.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tarnwick;

// One pixel is 15 twips, rounded to the nearest: 22 / 15 = 1.47 gives 1 and 23 / 15 = 1.53 gives
// 2.
TEST(FormConventionsTest, TwipsAndPixels) {
    EXPECT_EQ(twipsToPixels(15), 1);
    EXPECT_EQ(twipsToPixels(22), 1);
    EXPECT_EQ(twipsToPixels(23), 2);
    EXPECT_EQ(twipsToPixels(-74880), -4992);
    EXPECT_EQ(pixelsToTwips(209), 3135.0f);

    // Edges are rounded on their own: two panes that touch in twips touch in pixels.
    const QRect upper = pixelRect({0, 0, 3135, 1215});
    // The top edge is 1255 / 15 = 83.67, so 84; the bottom edge is (1255 + 1745) / 15 = 200. The
    // height follows from the two edges.
    const QRect lower = pixelRect({0, 1255, 3135, 1745});
    EXPECT_EQ(upper, QRect(0, 0, 209, 81));
    EXPECT_EQ(lower.top(), 84);
    // QRect::bottom() is one less than top plus height, so the edge is added up here.
    EXPECT_EQ(lower.top() + lower.height(), 200);
    EXPECT_EQ(twipRect(QRect(1, 2, 3, 4)), (TwipRect{15, 30, 45, 60}));
}

TEST(FormConventionsTest, TagGeometryAndPointer) {
    QWidget form;
    auto* label = new QLabel(&form);
    EXPECT_EQ(tag(*label), QString());
    setTag(*label, "PaneNum=1;");
    EXPECT_EQ(tag(*label), "PaneNum=1;");
    EXPECT_EQ(label->property("Tag").toString(), "PaneNum=1;");

    // All four values are multiples of 15, so the way to pixels and back loses nothing.
    setTwipGeometry(*label, {150, 300, 735, 255});
    EXPECT_EQ(label->geometry(), QRect(10, 20, 49, 17));
    EXPECT_EQ(twipGeometry(*label), (TwipRect{150, 300, 735, 255}));

    setMousePointer(*label, MousePointer::SizeNS);
    EXPECT_EQ(mousePointer(*label), MousePointer::SizeNS);
    EXPECT_EQ(label->cursor().shape(), Qt::SizeVerCursor);
    setMousePointer(*label, MousePointer::Default);
    // Default takes the widget's own cursor away instead of setting an arrow, so the widget shows
    // its parent's cursor again.
    EXPECT_FALSE(label->testAttribute(Qt::WA_SetCursor));
}

// An index needs the exact array name and plain digits in parentheses; a sign, an empty pair or a
// longer name gives -1.
TEST(FormConventionsTest, ControlArrayNames) {
    EXPECT_EQ(controlArrayName("WindowArray", 0), "WindowArray(0)");
    struct Case {
        const char* name;
        int index;
    };
    for (const Case& c :
         {Case{"WindowArray(12)", 12}, Case{"WindowArray(0)", 0}, Case{"WindowArray", -1}, Case{"WindowArray()", -1},
          Case{"WindowArray(+1)", -1}, Case{"WindowArrays(1)", -1}, Case{"Other(1)", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(controlArrayIndex(c.name, "WindowArray"), c.index);
    }
}

TEST(FormConventionsTest, UnloadClosesAndDeletesTheFormUnlessItRefuses) {
    class Refusing : public QWidget {
    public:
        // Qt::Window makes the form a window of its own although the owner remains its parent.
        explicit Refusing(QWidget* owner) : QWidget(owner, Qt::Window) {}
        bool refuse = true;

    protected:
        void closeEvent(QCloseEvent* event) override { event->setAccepted(!refuse); }
    };
    QWidget owner;
    QPointer<Refusing> form = new Refusing(&owner);
    form->show();
    Unload(*form);
    // After a refused close no deletion may be waiting, so sending the events must leave the form
    // alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    form->refuse = false;
    Unload(*form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST(FormConventionsTest, ADialogThatWasAcceptedOrRejectedUnloads) {
    for (const bool accepted : {true, false}) {
        QWidget owner;
        QPointer<QDialog> dialog = new QDialog(&owner);
        // accept() and reject() hide the dialog, so Unload meets a window that is already closed
        // and must still delete it.
        dialog->show();
        if (accepted)
            dialog->accept();
        else
            dialog->reject();
        Unload(*dialog);
        // This has to be asked before the events are sent, since the dialog is gone afterwards.
        EXPECT_TRUE(IsUnloading(*dialog));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << (accepted ? "accepted" : "rejected");
    }
}

TEST(FormConventionsTest, AChildWindowOfTheFrameUnloadsWithItsSubWindow) {
    class Child : public QWidget {
    public:
        bool refuse = true;

    protected:
        void closeEvent(QCloseEvent* event) override { event->setAccepted(!refuse); }
    };
    QMdiArea area;
    QPointer<Child> form = new Child;
    // The area wraps the form in a sub-window. Unloading the form must remove that wrapper too, or
    // an empty frame would stay in the area.
    QPointer<QMdiSubWindow> subWindow = area.addSubWindow(form);
    area.show();
    subWindow->show();

    Unload(*form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(subWindow.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(IsUnloading(*form));
    form->refuse = false;
    Unload(*form);
    EXPECT_TRUE(IsUnloading(*form));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(subWindow.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}
