#include "automation/engine_error.h"

#include <gtest/gtest.h>

using namespace automation;

TEST(EngineErrorTest, RethrowKeepsNumberAndSource) {
    const std::int32_t number = kApplicationErrorBase + 43;
    EXPECT_EQ(static_cast<std::uint32_t>(number), 0x8004012Bu);
    try {
        try {
            throw EngineError(number, "Quillmoor", "Cannot open database x");
        } catch (const EngineError&) {
            throw;
        }
    } catch (const EngineError& error) {
        EXPECT_EQ(error.number(), number);
        EXPECT_EQ(error.source(), "Quillmoor");
        EXPECT_STREQ(error.what(), "Cannot open database x");
        EngineError renamed = error.withDescription("other");
        EXPECT_EQ(renamed.number(), number);
        EXPECT_EQ(renamed.source(), "Quillmoor");
        EXPECT_EQ(renamed.description(), "other");
    }
}
