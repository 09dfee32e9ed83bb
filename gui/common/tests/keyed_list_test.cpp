/*
 * Keeps items in a list that is reached by position from 1 and by key without regard to letter
 * case. Adding, removing and replacing must keep both ways in step. The tests mostly compare
 * DumpText, which lists the names in order with the position that the key map holds for each, so
 * one string shows both. The rest covers the growth of the slots, the errors for positions out of
 * range, shared ownership and lists without Replace.
 */
#include "common/helpers/keyed_list.h"

#include "automation/engine_error.h"
#include "raised_error.h"
#include "ui/headless_user_interface.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using automation::Variant;

namespace {

std::shared_ptr<ClassX> item(const std::string& name) { return std::make_shared<ClassX>(ClassX{name}); }

// Each name is also its key, so the names in a dump can be read as keys.
ClassX_Collection listOf(const std::vector<std::string>& names) {
    ClassX_Collection list;
    for (const std::string& name : names) list.Add(item(name), name);
    return list;
}

// The names in position order, each with the position that the key map gives for it.
std::string contents(const ClassX_Collection& list) { return list.DumpText(); }

}  // namespace

TEST(KeyedListTest, KeysIgnoreCase) {
    ClassX_Collection list;
    EXPECT_TRUE(list.Add(item("Orders"), "Orders"));
    EXPECT_TRUE(list.Exists("ORDERS"));
    // A key that is already there, in whatever case, is refused with false, and the first item
    // stays with its spelling.
    EXPECT_FALSE(list.Add(item("orders"), "orders"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(Variant("oRDERS"))->name, "Orders");
    EXPECT_FALSE(list.Exists("Order"));
}

TEST(KeyedListTest, RemovalMovesLaterItemsUpAndRekeysThem) {
    struct Case {
        std::vector<std::string> names;
        // A string is taken as a key and an integer as a position.
        Variant index;
        bool removed;
        std::string after;
    };
    const std::vector<Case> cases = {
        {{"Alpha", "Beta", "Gamma", "Delta"}, "beta", true, "3 items: Alpha 1, Gamma 2, Delta 3\r\n"},
        {{"Alpha", "Beta", "Gamma", "Delta"}, 1, true, "3 items: Beta 1, Gamma 2, Delta 3\r\n"},
        {{"Alpha", "Beta", "Gamma", "Delta"}, std::int16_t(4), true, "3 items: Alpha 1, Beta 2, Gamma 3\r\n"},
        {{"Alpha", "Beta", "Gamma", "Delta"}, 5, false, "4 items: Alpha 1, Beta 2, Gamma 3, Delta 4\r\n"},
        {{"Alpha", "Beta", "Gamma", "Delta"}, "epsilon", false, "4 items: Alpha 1, Beta 2, Gamma 3, Delta 4\r\n"},
        {{"Alpha"}, "ALPHA", true, "0 items: \r\n"},
        {{}, 1, false, "0 items: \r\n"},
    };
    // Removing "beta" from four items moves Gamma from 3 to 2 and Delta from 4 to 3, in the order
    // and in the key map alike. An unknown key or a position past the end returns false and
    // changes nothing.
    for (const Case& c : cases) {
        ClassX_Collection list = listOf(c.names);
        EXPECT_EQ(list.Remove(c.index), c.removed) << c.after;
        EXPECT_EQ(contents(list), c.after);
    }

    ClassX_Collection list = listOf({"Alpha", "Beta", "Gamma", "Delta"});
    const auto fourth = list.Item(Variant(4));
    list.Remove(Variant("beta"));
    // The same object must be found by its key and at its new position 3, while position 4 is
    // empty now.
    EXPECT_EQ(list.Item(Variant("delta")), fourth);
    EXPECT_EQ(list.Item(Variant(3)), fourth);
    EXPECT_EQ(list.Item(Variant(4)), nullptr);
}

// Unlike a position past the end, which returns false, one below 1 raises an error. The dump shows
// that nothing was moved before the error.
TEST(KeyedListTest, PositionBelowOneRaisesAndChangesNothing) {
    ClassX_Collection list = listOf({"Alpha", "Beta", "Gamma", "Delta"});
    EXPECT_EQ(raisedErrorNumber([&] { list.Remove(Variant(0)); }), automation::vb_error::kSubscriptOutOfRange);
    EXPECT_EQ(raisedErrorNumber([&] { list.Remove(Variant(-3)); }), automation::vb_error::kSubscriptOutOfRange);
    EXPECT_EQ(contents(list), "4 items: Alpha 1, Beta 2, Gamma 3, Delta 4\r\n");
}

TEST(KeyedListTest, SlotsGrowByTenAndBoundItemPositions) {
    ClassX_Collection list;
    // The 11 slots have the indexes 0 to 10. Items begin at 1, so ten fit before the list must
    // grow.
    EXPECT_EQ(list.SlotCount(), 11u);
    for (int i = 1; i <= 10; ++i) list.Add(item("k" + std::to_string(i)), "k" + std::to_string(i));
    EXPECT_EQ(list.SlotCount(), 11u);
    list.Add(item("k11"), "k11");
    // The eleventh item needs index 11, so ten slots are added: 11 + 10 = 21.
    EXPECT_EQ(list.SlotCount(), 21u);  // slots up to index 20

    EXPECT_EQ(list.Item(Variant(11))->name, "k11");
    // An index inside the slots that holds no item gives null: 15 is not filled yet and 0 stays
    // unused. Only an index outside, such as 21 or -1, raises the error. Remove differs here, as
    // it raises for 0.
    EXPECT_EQ(list.Item(Variant(15)), nullptr);
    EXPECT_EQ(list.Item(Variant(0)), nullptr);
    EXPECT_EQ(raisedErrorNumber([&] { list.Item(Variant(21)); }), automation::vb_error::kSubscriptOutOfRange);
    EXPECT_EQ(raisedErrorNumber([&] { list.Item(Variant(-1)); }), automation::vb_error::kSubscriptOutOfRange);
    EXPECT_EQ(list.Item(Variant(2.0)), nullptr);  // a floating-point index gives none
    EXPECT_EQ(list.Item(Variant(std::int16_t(2)))->name, "k2");
    // An unknown key raises an error as well, where Remove would return false; the test does not
    // fix its number.
    EXPECT_NE(raisedErrorNumber([&] { list.Item(Variant("missing")); }), 0);
}

TEST(KeyedListTest, RoomMadeUpFrontChangesNoSlotOrPosition) {
    ClassX_Collection list;
    list.Add(item("first"), "first");
    // Reserve must not show from outside: the slots still go from 11 to 21 with the eleventh item,
    // and index 21 still raises.
    list.Reserve(100);
    EXPECT_EQ(list.SlotCount(), 11u);
    for (int i = 2; i <= 11; ++i) list.Add(item("k" + std::to_string(i)), "k" + std::to_string(i));
    EXPECT_EQ(list.SlotCount(), 21u);
    EXPECT_EQ(list.Item(Variant("FIRST"))->name, "first");
    EXPECT_EQ(list.Item(Variant(11))->name, "k11");
    EXPECT_EQ(list.Item(Variant(15)), nullptr);
    EXPECT_EQ(raisedErrorNumber([&] { list.Item(Variant(21)); }), automation::vb_error::kSubscriptOutOfRange);
    EXPECT_FALSE(list.Add(item("K5"), "K5"));
}

TEST(KeyedListTest, ReplaceCases) {
    struct Case {
        std::string newKey, oldKey;
        bool result;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"t1", "T1", true, "3 items: t1 1, T2 2, T3 3\r\n"},        // same key: the item takes T1's place
        {"t9", "T1", true, "3 items: T2 1, T3 2, t9 3\r\n"},        // another key: removed and appended
        {"t9", "T7", true, "4 items: T1 1, T2 2, T3 3, t9 4\r\n"},  // old key not listed: appended
        {"T2", "T1", false, "2 items: T2 1, T3 2\r\n"},             // new key taken: old entry gone
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh list, since even a refused Replace changes it.
        ClassX_Collection list = listOf({"T1", "T2", "T3"});
        const auto replacement = item(c.newKey);
        // The last case shows the order of steps: T1 is removed first, then T2 is refused as a
        // duplicate, so two items remain. A caller that gets false cannot count on the old entry
        // being there.
        EXPECT_EQ(list.Replace(replacement, c.newKey, c.oldKey), c.result) << c.newKey << " for " << c.oldKey;
        EXPECT_EQ(contents(list), c.after);
        if (c.result) {
            EXPECT_EQ(list.Item(Variant(c.newKey)), replacement);
        }
    }
}

TEST(KeyedListTest, ClearStartsAgainAtPositionOne) {
    // Twelve names are more than the first ten places, so the list has grown and Clear has
    // something to shrink.
    ClassX_Collection list = listOf({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    EXPECT_EQ(list.SlotCount(), 21u);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SlotCount(), 11u);
    EXPECT_FALSE(list.Exists("a"));
    // Adding "b" again succeeds only if Clear emptied the key map along with the slots.
    EXPECT_TRUE(list.Add(item("b"), "b"));
    EXPECT_EQ(list.Item(Variant(1))->name, "b");
    EXPECT_EQ(list.Item(Variant("B"))->name, "b");
}

TEST(KeyedListTest, ItemsAreSharedReferences) {
    auto shared = item("Alpha");
    {
        ClassX_Collection list;
        list.Add(shared, "Alpha");
        // One reference is the local variable, the other the list's. Neither Add nor Item makes a
        // copy, so a change made through the list shows in the local object.
        EXPECT_EQ(shared.use_count(), 2);
        list.Item(Variant(1))->name = "ALPHA";  // other letter case only
        EXPECT_EQ(shared->name, "ALPHA");
        list.Remove(Variant(1));
        EXPECT_EQ(shared.use_count(), 1);
        // The item goes in again so that the list still holds a reference when it is destroyed.
        list.Add(shared, "Alpha");
    }
    EXPECT_EQ(shared.use_count(), 1);  // the list gave its reference up when destroyed
}

TEST(KeyedListTest, DumpShowsTheContentsInAMessage) {
    ui::HeadlessUserInterface userInterface;
    // Each Dump gives one message, even for an empty list.
    listOf({"Alpha", "Gamma", "Delta"}).Dump(userInterface);
    ClassX_Collection().Dump(userInterface);
    EXPECT_EQ(userInterface.messages(),
              (std::vector<std::string>{"3 items: Alpha 1, Gamma 2, Delta 3\r\n", "0 items: \r\n"}));
}

TEST(KeyedListTest, SelfTestRunsItsSteps) {
    ui::HeadlessUserInterface userInterface;
    ClassX_Collection::Test(userInterface);
    const std::vector<std::string> expected = {
        "4 items: Alpha 1, Beta 2, Gamma 3, Delta 4\r\n",
        "3 items: Alpha 1, Gamma 2, Delta 3\r\n",
        "2 items: Gamma 1, Delta 2\r\n",
        "1 items: Gamma 1\r\n",
        "0 items: \r\n",
        "2 items: Beta 1, Gamma 2\r\n",
        "not found XYZ",
        "found Gamma",
        "0 items: \r\n",
    };
    EXPECT_EQ(userInterface.messages(), expected);
    // This empties the recorded messages, not the list, so the second run is compared on its own.
    userInterface.clear();
    ClassX_Collection::Test(userInterface);  // the kept list starts empty again after its Clear
    EXPECT_EQ(userInterface.messages(), expected);
}

namespace {

// The name is a Variant here, so the list must cope with items whose name is not a string.
struct NamedByVariant {
    Variant name;
};

struct NoReplaceItem {
    std::string name;
};

// Only asks whether the call would compile; Replace is not run, so the null item does no harm.
template <typename List>
concept HasReplace = requires(List list) {
    list.Replace(nullptr, "a", "b");
};

}  // namespace

TEST(KeyedListTest, VariantNamesAndListsWithoutReplace) {
    KeyedList<NamedByVariant> columns;
    columns.Add(std::make_shared<NamedByVariant>(NamedByVariant{Variant("ID")}), "ID");
    columns.Add(std::make_shared<NamedByVariant>(NamedByVariant{Variant("NAME")}), "NAME");
    // Letter case is ignored for these items too: "id" removes "ID", and NAME moves up to position
    // 1.
    columns.Remove(Variant("id"));
    EXPECT_EQ(columns.DumpText(), "1 items: NAME 1\r\n");

    // Both are decided at compile time: a list made without Replace must not offer it, or the test
    // does not build.
    static_assert(HasReplace<ClassX_Collection>);
    static_assert(!HasReplace<KeyedList<NoReplaceItem, ReplaceSupport::Without>>);
}
