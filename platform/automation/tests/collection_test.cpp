#include "automation/collection.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "raised_error.h"

using namespace automation;

TEST(CollectionTest, OneBasedInsertionOrderWithCaseInsensitiveKeys) {
    Collection list;
    list.add(Variant("first"), "Alpha");
    list.add(Variant(2));
    list.add(Variant("third"), "gamma");
    list.addBefore(1, Variant("zero"), "Zero");
    ASSERT_EQ(list.count(), 4u);
    EXPECT_EQ(list.item(1).toString(), "zero");
    EXPECT_EQ(list.item(2).toString(), "first");
    EXPECT_EQ(list.item("ALPHA").toString(), "first");
    EXPECT_EQ(list.item("Gamma").toString(), "third");
    EXPECT_TRUE(list.contains("zero"));
    EXPECT_EQ(list.keyAt(2), "Alpha");

    list.remove("alpha");
    EXPECT_EQ(list.item(2).toInt32(), 2);
    EXPECT_FALSE(list.contains("Alpha"));
    list.add(Variant("again"), "ALPHA");  // the key is free again
    std::vector<std::string> texts;
    for (const Variant& item : list) texts.push_back(item.toString());
    EXPECT_EQ(texts, (std::vector<std::string>{"zero", "2", "third", "again"}));
}

TEST(CollectionTest, FailuresRaiseVbErrors) {
    Collection list;
    list.add(Variant(1), "key");
    EXPECT_EQ(raisedErrorNumber([&] { list.add(Variant(2), "KEY"); }), vb_error::kDuplicateKey);
    EXPECT_EQ(list.count(), 1u);
    EXPECT_EQ(raisedErrorNumber([&] { list.item("missing"); }), vb_error::kInvalidProcedureCall);
    EXPECT_EQ(raisedErrorNumber([&] { list.item(2); }), vb_error::kSubscriptOutOfRange);
    EXPECT_EQ(raisedErrorNumber([&] { list.item(0); }), vb_error::kSubscriptOutOfRange);
    EXPECT_EQ(raisedErrorNumber([&] { list.remove("missing"); }), vb_error::kInvalidProcedureCall);
}

// Keys are looked up in the entries' own text: copies, assignments and moves must each find
// their items by key, also after the key table has grown, and long keys as well as short ones.
TEST(CollectionTest, CopiesAndMovesKeepTheirKeys) {
    Collection list;
    for (int i = 0; i < 200; ++i) list.add(Variant(i), "a key longer than the short-string room " + std::to_string(i));
    list.add(Variant("short"), "k");

    Collection copy(list);
    list.remove("K");  // the copy keeps its own entries
    EXPECT_EQ(copy.item("K").toString(), "short");
    EXPECT_EQ(copy.item("A KEY LONGER THAN THE SHORT-STRING ROOM 150").toInt32(), 150);
    EXPECT_FALSE(list.contains("k"));

    Collection assigned;
    assigned.add(Variant("old"), "old");
    assigned = copy;
    EXPECT_FALSE(assigned.contains("old"));
    EXPECT_EQ(assigned.count(), 201u);
    EXPECT_EQ(assigned.keyAt(201), "k");

    const Collection moved(std::move(copy));
    EXPECT_EQ(moved.item("a key longer than the short-string room 199").toInt32(), 199);
    EXPECT_EQ(raisedErrorNumber([&] { assigned.add(Variant(0), "A Key Longer Than The Short-String Room 0"); }),
              vb_error::kDuplicateKey);
    // only ASCII letters fold: other bytes of a key must match exactly
    assigned.add(Variant("e acute"), "caf\xC3\xA9");
    EXPECT_FALSE(assigned.contains("CAF\xC3\x89"));
    EXPECT_TRUE(assigned.contains("CAF\xC3\xA9"));
}

// Items added and removed anywhere, checked after every step against a plain list: each key
// finds its own item, removed keys are gone, and the order is the list's. Room made up front
// now and then (smaller or larger than the list) moves the keys to a new table as they are.
TEST(CollectionTest, KeysFollowTheirItemsThroughInsertionsAndRemovalsAnywhere) {
    Collection list;
    std::vector<std::pair<std::string, int>> model;  // key ("" for none), item
    std::uint32_t state = 12345;
    const auto next = [&](std::uint32_t range) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    for (int step = 0; step < 3000; ++step) {
        if (step % 150 == 0) list.reserve(next(600));
        const std::uint32_t action = next(10);
        if (action < 6 || model.empty()) {
            const std::string key = next(5) == 0 ? std::string() : "Key " + std::to_string(step);
            const std::size_t before = model.empty() ? 0 : next(static_cast<std::uint32_t>(model.size()) + 1);
            if (before == 0 || before > model.size()) {
                list.add(Variant(step), key);
                model.emplace_back(key, step);
            } else {
                list.addBefore(before, Variant(step), key);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(before - 1), {key, step});
            }
        } else {
            const std::size_t index = next(static_cast<std::uint32_t>(model.size())) + 1;
            const std::string key = model[index - 1].first;
            if (!key.empty() && next(2) == 0)
                list.remove(key);
            else
                list.remove(index);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(index - 1));
            if (!key.empty()) {
                EXPECT_FALSE(list.contains(key));
            }
        }
        ASSERT_EQ(list.count(), model.size());
        if (step % 100 != 0) continue;
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(list.item(i + 1).toInt32(), model[i].second);
            if (!model[i].first.empty()) {
                ASSERT_EQ(list.item(UCase(model[i].first)).toInt32(), model[i].second);
            }
        }
    }
}
