/*
 * Checks the choice of the default button by itself, then sends one series of requests through
 * HeadlessUserInterface and compares both the returned answers and the recorded list.
 */
#include "ui/headless_user_interface.h"

#include <gtest/gtest.h>

namespace {

using ui::Answer;
using ui::Buttons;

TEST(DefaultAnswer, IsTheDefaultButtonOfTheBox) {
    struct Case {
        Buttons buttons;
        int defaultButton;
        Answer expected;
    };
    // The last two rows leave the range on either side: 3 on a box of two buttons and 0 both give
    // the first button.
    const Case cases[] = {
        {Buttons::Ok, 1, Answer::Ok},
        {Buttons::OkCancel, 2, Answer::Cancel},
        {Buttons::YesNo, 1, Answer::Yes},
        {Buttons::YesNo, 2, Answer::No},
        {Buttons::YesNoCancel, 3, Answer::Cancel},
        {Buttons::AbortRetryIgnore, 2, Answer::Retry},
        {Buttons::RetryCancel, 1, Answer::Retry},
        {Buttons::YesNo, 3, Answer::Yes},  // no third button: the first is the default
        {Buttons::OkCancel, 0, Answer::Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::defaultAnswer(c.buttons, c.defaultButton), c.expected)
            << static_cast<int>(c.buttons) << "/" << c.defaultButton;
}

TEST(HeadlessUserInterface, AnswersDefaultsAndRecordsEveryRequestInOrder) {
    ui::HeadlessUserInterface headless;
    // The calls go through the base class, as a caller's would, so the default arguments are those
    // declared in UserInterface.
    ui::UserInterface& face = headless;
    face.message("Cannot open database\r\nno such file", "Tarnwick");
    EXPECT_EQ(face.question("Replace the table?", "", Buttons::YesNo, ui::Icon::Question, 2), Answer::No);
    // With no default text the input returns an empty string, which differs from the empty
    // optional of a cancel.
    EXPECT_EQ(face.input("Oracle service ORCL1234 cannot be connected.", "Oracle Service Name"), std::string{});
    EXPECT_EQ(face.input("Rows per batch", "", "500"), std::string{"500"});
    face.progressLine("Copying t1");

    const auto& asked = headless.requests();
    // The indexes below rely on this count, so a mismatch ends the test here.
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].kind, ui::Request::Kind::Message);
    EXPECT_EQ(asked[0].title, "Tarnwick");
    EXPECT_EQ(asked[1].answer, std::to_string(static_cast<int>(Answer::No)));
    EXPECT_EQ(asked[2].title, "Oracle Service Name");
    EXPECT_EQ(asked[3].answer, "500");
    EXPECT_EQ(headless.messages(), std::vector<std::string>{"Cannot open database\r\nno such file"});
    EXPECT_EQ(headless.progressLines(), std::vector<std::string>{"Copying t1"});
    headless.clear();
    EXPECT_TRUE(headless.requests().empty());
}

}  // namespace
