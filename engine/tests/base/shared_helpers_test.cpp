/*
 * Tests small helpers: trimming, packing flags into two 32-bit words, looking up and joining
 * groups of texts, progress lines and native error texts. Packing and the group functions report
 * unusable input through a MessageSink instead of raising. RecordedMessages gives a sink a
 * headless interface of its own, so a test can read what was shown and see that nothing went to
 * the process's interface.
 */
#include "base/message_sink.h"
#include "base/native_error_text.h"
#include "sql/flag_packing.h"
#include "sql/group_helpers.h"
#include "ui/headless_user_interface.h"
#include "zelk/blank_trimming.h"
#include "zelk/user_interface.h"

#include <gtest/gtest.h>

namespace {

// An engine object's message sink with a headless interface of its own, and what it was shown;
// the process's interface, also headless for one test, must be shown nothing.
class RecordedMessages {
public:
    RecordedMessages() {
        sink_.SetUserInterface(ui_);
        zelk::SetUserInterface(process_);
    }
    // The process's interface is global state, so it is taken away again for the tests that
    // follow; two of these objects at once would disturb each other.
    ~RecordedMessages() { zelk::SetUserInterface(nullptr); }
    const zelk::MessageSink& sink() const { return sink_; }
    std::vector<std::string> shown() const {
        EXPECT_EQ(process_->messages(), std::vector<std::string>{}) << "shown on the process's interface";
        return ui_->messages();
    }

private:
    std::shared_ptr<ui::HeadlessUserInterface> ui_ = std::make_shared<ui::HeadlessUserInterface>();
    std::shared_ptr<ui::HeadlessUserInterface> process_ = std::make_shared<ui::HeadlessUserInterface>();
    zelk::MessageSink sink_;
};

TEST(SharedHelpers, Trimming) {
    EXPECT_EQ(zelk::TrimBlankChars(" \t\r\n a b \r\n\t "), "a b");
    EXPECT_EQ(zelk::TrimBlankChars("\r\n"), "");
    EXPECT_EQ(zelk::TrimRight("  a b  "), "  a b");
    // TrimRight takes blanks only and stops at the tab, while TrimBlankChars also takes tabs and
    // line ends.
    EXPECT_EQ(zelk::TrimRight("a\t "), "a\t");
    EXPECT_EQ(zelk::TrimRight("   "), "");
}

TEST(SharedHelpers, PackFlags) {
    // Flag i becomes bit i of low up to 31 and bit i - 32 of high from there: flags 0 and 33 give
    // low 1 and high 2.
    struct Case {
        std::vector<int> set;
        std::size_t size;
        std::int32_t low, high;
    } cases[] = {
        {{}, 0, 0, 0},
        {{0, 33}, 40, 1, 2},
        {{31}, 32, std::int32_t(0x80000000u), 0},
        {{0, 31, 32, 63}, 64, std::int32_t(0x80000001u), std::int32_t(0x80000001u)},
        {{5}, 6, 32, 0},
    };
    for (const auto& c : cases) {
        std::vector<bool> flags(c.size);
        for (int i : c.set) flags[static_cast<std::size_t>(i)] = true;
        std::int32_t low = -7, high = -7;
        zelk::PackFlags(flags, low, high, zelk::MessageSink());
        EXPECT_EQ(low, c.low) << c.size;
        EXPECT_EQ(high, c.high) << c.size;
    }
    std::vector<bool> flags{false, true, true};
    // Packing starts at index 1, so the two set flags become bits 0 and 1, which is 3; counted
    // from index 0 they would give 6.
    EXPECT_EQ(zelk::PackFlags32(flags, 1, 2), 3);

    RecordedMessages messages;
    std::int32_t low = -7, high = -7;
    // 65 flags do not fit into 64 bits: both words become 0 and a message is shown.
    zelk::PackFlags(std::vector<bool>(65, true), low, high, messages.sink());
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(messages.shown(), std::vector<std::string>{"In Pack logical: Too many conditions"});
}

TEST(SharedHelpers, GroupsOfTexts) {
    auto collection = std::make_shared<automation::Collection>();
    collection->add(std::string("Alpha"), "a");
    collection->add(std::int32_t(42));
    const automation::Variant group(collection);
    const zelk::MessageSink none;
    // The third argument asks for an exact match of case. The number 42 is compared as its text.
    EXPECT_TRUE(zelk::InGroup("ALPHA", group, false, none));
    EXPECT_FALSE(zelk::InGroup("ALPHA", group, true, none));
    EXPECT_TRUE(zelk::InGroup("42", group, true, none));
    EXPECT_TRUE(zelk::InGroup("alpha", *collection, false));
    EXPECT_EQ(zelk::JoinGroup(group, ", ", none), "Alpha, 42");
    EXPECT_TRUE(zelk::InGroup("b", std::vector<std::string>{"a", "B"}, false));
    EXPECT_EQ(zelk::JoinGroup(std::vector<automation::Variant>{std::string("x"), 1.5}, ";"), "x;1.5");
    EXPECT_TRUE(zelk::CollectionKeyExists(*collection, "A"));
    EXPECT_FALSE(zelk::CollectionKeyExists(*collection, "b"));

    RecordedMessages messages;
    // A plain string and an empty Variant are not groups: each call returns its empty result and
    // shows one message.
    EXPECT_FALSE(zelk::InGroup("x", automation::Variant(std::string("x")), false, messages.sink()));
    EXPECT_EQ(zelk::JoinGroup(automation::Variant(), ",", messages.sink()), "");
    EXPECT_EQ(messages.shown(), (std::vector<std::string>{"Invalid entry in InGroup", "Invalid entry in InGroup"}));
}

class TextBox : public zelk::ProgressTextBox {
public:
    std::string text() const override { return content; }
    void insertAtEnd(const std::string& text) override { content += text; }
    std::string content;
};

TEST(SharedHelpers, ProgressLinesAreSeparatedByCrLf) {
    TextBox box;
    zelk::WriteProgressLine(&box, "first");
    EXPECT_EQ(box.content, "first");
    zelk::WriteProgressLine(&box, "second");
    EXPECT_EQ(box.content, "first\r\nsecond");
    // A null box is allowed and the line is dropped.
    zelk::WriteProgressLine(nullptr, "nowhere");
}

TEST(SharedHelpers, NativeErrorTextIsTheLibrarysText) {
    EXPECT_EQ(zelk::NativeErrorText(0), "");
    EXPECT_FALSE(zelk::NativeErrorText(-1).empty());
    EXPECT_NE(zelk::NativeErrorText(-1), zelk::NativeErrorText(-2));
    EXPECT_EQ(zelk::NativeErrorText(-99), "");
}

}  // namespace
