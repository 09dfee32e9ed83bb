/*
 * Shows an hourglass over all windows and disables a control while an operation runs. SetForm
 * starts this, TurnOff and TurnOn change only the pointer in between, and the destructor ends it.
 * The tests compare the ScreenPointer value with Qt's override cursor, since the two must agree.
 */
#include "common/framework/hour_glass_on2.h"

#include "common/framework/screen_pointer.h"

#include <QGuiApplication>
#include <QTableView>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// The cursor over every window: none when each widget shows its own.
std::optional<Qt::CursorShape> overrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

TEST(HourGlassOn2Test, BusyWithAWindowAndAGridUntilTheObjectGoes) {
    ScreenPointer screen;
    QWidget window;
    auto* grid = new QTableView(&window);
    {
        HourGlassOn2 busy(screen);
        busy.SetForm(&window, grid);
        EXPECT_EQ(screen.value(), MousePointer::Hourglass);
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        EXPECT_FALSE(grid->isEnabled());
        busy.TurnOff();
        EXPECT_TRUE(busy.IsOff());
        EXPECT_EQ(overrideShape(), std::nullopt);
        // TurnOff gives the pointer back but leaves the grid disabled; only the end of the object
        // enables it.
        EXPECT_FALSE(grid->isEnabled());
        busy.TurnOn();
        EXPECT_FALSE(busy.IsOff());
    }
    EXPECT_EQ(screen.value(), MousePointer::Default);
    EXPECT_EQ(overrideShape(), std::nullopt);
    EXPECT_TRUE(grid->isEnabled());
}

TEST(HourGlassOn2Test, NestedOperationsKeepTheOuterHourglass) {
    ScreenPointer screen;
    QWidget window;
    HourGlassOn2 outer(screen);
    outer.SetForm(&window, nullptr);
    {
        HourGlassOn2 inner(screen);
        inner.SetForm(nullptr, nullptr);
        // The outer object still holds the hourglass, so the inner one shows an arrow instead of
        // the pointer it saved.
        inner.TurnOff();
        EXPECT_EQ(screen.value(), MousePointer::Arrow);
        EXPECT_EQ(overrideShape(), Qt::ArrowCursor);
        EXPECT_FALSE(inner.IsOff());  // the saved pointer is the hourglass
        inner.TurnOn();
        // With a saved hourglass the answers of IsOff are reversed: false after TurnOff, true
        // after TurnOn.
        EXPECT_TRUE(inner.IsOff());
    }
    EXPECT_EQ(screen.value(), MousePointer::Hourglass);
    EXPECT_EQ(overrideShape(), Qt::WaitCursor);
}

TEST(HourGlassOn2Test, ControlsAndPointersAreGivenBackWhateverTheyWere) {
    ScreenPointer screen;
    QWidget window;
    auto* disabled = new QTableView(&window);
    disabled->setEnabled(false);
    {
        HourGlassOn2 busy(screen);
        busy.SetForm(&window, disabled);
    }
    // The grid was disabled before SetForm and is enabled afterwards: its earlier state is not
    // kept.
    EXPECT_TRUE(disabled->isEnabled());

    // Even without SetForm the destructor sets the pointer to Default, so the cross is lost.
    screen.set(MousePointer::Cross);
    { HourGlassOn2 neverStarted(screen); }
    EXPECT_EQ(screen.value(), MousePointer::Default);

    // a way out by an error
    try {
        HourGlassOn2 busy(screen);
        busy.SetForm(&window, disabled);
        // Unwinding destroys busy, which must clean up as at a normal end.
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(overrideShape(), std::nullopt);
    EXPECT_TRUE(disabled->isEnabled());
}

}  // namespace
