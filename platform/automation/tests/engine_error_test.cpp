/*
 * Checks that an EngineError keeps its number, source and description while it is rethrown or
 * given a new description, and that run-time errors raised by number alone get the matching source
 * and text.
 */
#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

#include <gtest/gtest.h>

using namespace automation;

TEST(EngineErrorTest, RethrowKeepsNumberAndSource) {
    const std::int32_t number = kApplicationErrorBase + 43;
    // 43 is 0x2B, so the base is 0x80040100. The sum is negative as a signed 32-bit number, hence
    // the cast before comparing with the hex form.
    EXPECT_EQ(static_cast<std::uint32_t>(number), 0x8004012Bu);
    try {
        try {
            throw EngineError(number, "Quillmoor", "Cannot open database x");
        } catch (const EngineError&) {
            // A bare throw passes on the same exception object, so nothing has to be copied over
            // by hand.
            throw;
        }
    } catch (const EngineError& error) {
        EXPECT_EQ(error.number(), number);
        EXPECT_EQ(error.source(), "Quillmoor");
        EXPECT_STREQ(error.what(), "Cannot open database x");
        // Gives back an error with new text; number and source must carry over, as callers
        // identify an error by them.
        EngineError renamed = error.withDescription("other");
        EXPECT_EQ(renamed.number(), number);
        EXPECT_EQ(renamed.source(), "Quillmoor");
        EXPECT_EQ(renamed.description(), "other");
    }
}

TEST(EngineError, RunTimeErrorsRaisedByNumberCarryVbsText) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {automation::vb_error::kSubscriptOutOfRange, "Subscript out of range"},
        {automation::vb_error::kOverflow, "Overflow"},
        {automation::vb_error::kPathNotFound, "Path not found"},
        {automation::vb_error::kDuplicateKey, "This key is already associated with an element of this collection"},
    };
    for (const auto& [number, text] : cases) {
        try {
            // Only the number is given; source and description are filled in from it, and the
            // handler below checks all three.
            automation::raiseRuntimeError(number);
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), number);
            EXPECT_EQ(error.source(), automation::kRuntimeSource);
            EXPECT_EQ(error.description(), text);
        }
    }
    // A number without a text gives an empty string and doesn't raise.
    EXPECT_EQ(automation::runtimeErrorText(12345), "");
}
