/*
 * Follows a message box through its life in the program context: made on first request, reused
 * while loaded, and forgotten once it is unloaded or its owner goes. The context lists the loaded
 * box by name among the open forms, so the tests compare addresses to tell a reused box from a new
 * one. The box runs either without blocking, its button hidden and its ready flag awaited, or
 * through exec until OK is pressed. Hiding it keeps its settings; unloading discards them.
 */
#include "common/framework/my_msg_box.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "core/testing/scripted_user_interface.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::findWidget;

namespace {

class MyMsgBoxTest : public ::testing::Test {
protected:
    // Declared before the context, which takes it in its initialiser; members are initialised in
    // the order of declaration.
    std::shared_ptr<tarnwick::testing::ScriptedUserInterface> ui =
        std::make_shared<tarnwick::testing::ScriptedUserInterface>();
    ProgramContext context{ui};
};

TEST_F(MyMsgBoxTest, FontSizesOfZeroOrLessGiveEight) {
    myMsgBox& box = context.defaultInstance<myMsgBox>();
    // Eight replaces only sizes of zero or less and is no minimum: 1 stays 1.
    for (const auto& [size, shown] : {std::pair<std::int16_t, int>{0, 8}, {-3, 8}, {12, 12}, {1, 1}}) {
        box.SetText("Source not defined", size);
        EXPECT_EQ(box.Message().font().pointSize(), shown) << "size " << size;
    }
    EXPECT_EQ(findWidget<QLabel>(box, "Message").text(), "Source not defined");
    EXPECT_EQ(box.windowTitle(), "Dialog Caption");
    EXPECT_EQ(context.openForms().Item("myMsgBox"), &box);
}

TEST_F(MyMsgBoxTest, TheTaskRunnersBoxIsReadyOncePaintedAndShowsItsButtonAgainAfterTurnOff) {
    myMsgBox& box = context.defaultInstance<myMsgBox>();
    box.SetText("Task nightly is running.", 12);
    box.ButtonOff();
    EXPECT_FALSE(box.ready);
    box.show();
    EXPECT_FALSE(box.ready);  // not painted yet
    QPushButton& ok = findWidget<QPushButton>(box, "OKButton");
    EXPECT_TRUE(ok.isHidden());
    // Painting needs the event loop, so the flag cannot be set when show() returns. Both waits
    // process events until their condition holds or time runs out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.ready; }));

    box.reject();  // Esc cannot end the running box
    EXPECT_TRUE(box.isVisible());
    // Hides the box without unloading it: ready stays true, and the button that ButtonOff hid is
    // back at the next show.
    box.TurnOff();
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(box.ready);
    box.show();
    EXPECT_TRUE(ok.isVisible());

    // unloaded, it starts over
    Unload(box);
    EXPECT_FALSE(context.openForms().Exists("myMsgBox"));
    EXPECT_EQ(context.loadedInstance<myMsgBox>(), nullptr);
    myMsgBox& again = context.defaultInstance<myMsgBox>();
    EXPECT_NE(&again, &box);
    EXPECT_FALSE(again.ready);
    EXPECT_EQ(context.openForms().Item("myMsgBox"), &again);
    // Runs deletions still waiting in the event queue. The end of an unloaded box must not take
    // away the entry its successor now holds under the same name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(context.openForms().Item("myMsgBox"), &again);
}

TEST_F(MyMsgBoxTest, OkHidesANoticeAndTheNextNoticeReusesTheWindow) {
    myMsgBox& box = context.defaultInstance<myMsgBox>();
    box.SetText(" Pk not defined", 10);
    // Set up before exec, which does not return until the box is closed; the click therefore has
    // to come from inside its event loop.
    tarnwick::testing::WhenShown answer("myMsgBox",
                                        [](QWidget& shown) { tarnwick::testing::clickButton(shown, "OKButton"); });
    box.exec();
    EXPECT_TRUE(answer.fired());
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(context.loadedInstance<myMsgBox>(), &box);

    myMsgBox& next = context.defaultInstance<myMsgBox>();
    EXPECT_EQ(&next, &box);
    // Setting the text on the label directly leaves the font alone, so the size of 10 from the
    // previous notice remains.
    next.Message().setText("No selected columns");
    EXPECT_EQ(next.Message().font().pointSize(), 10);
}

}  // namespace

namespace {

TEST(DefaultInstancesTest, TheFrameOwnsADefaultInstanceThatGoesWithTheFrameOrTheContext) {
    auto ui = std::make_shared<tarnwick::testing::ScriptedUserInterface>();
    QWidget frame;
    auto context = std::make_unique<ProgramContext>(ui);
    context->setFrame(&frame);
    // A QPointer turns null when its object is deleted, so the end of the box can be seen without
    // touching freed memory.
    QPointer<myMsgBox> box = &context->defaultInstance<myMsgBox>();
    EXPECT_EQ(box->parentWidget(), &frame);
    // Having a parent settles who deletes the box; it is still a window of its own.
    EXPECT_TRUE(box->isWindow());
    // The context goes first here and takes the box with it, although the frame is still alive.
    context.reset();
    EXPECT_TRUE(box.isNull());

    auto second = std::make_unique<ProgramContext>(ui);
    {
        // The opposite order: the frame dies first and deletes its child. The context must notice,
        // or loadedInstance would return a dangling pointer.
        QWidget shortLived;
        second->setFrame(&shortLived);
        box = &second->defaultInstance<myMsgBox>();
    }
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(second->loadedInstance<myMsgBox>(), nullptr);
    EXPECT_FALSE(second->openForms().Exists("myMsgBox"));
    EXPECT_EQ(second->defaultInstance<myMsgBox>().parentWidget()->parentWidget(), nullptr);  // the hidden owner
}

}  // namespace
