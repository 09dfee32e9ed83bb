#include "automation/collection.h"
#include "automation/engine_error.h"

#include <gtest/gtest.h>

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
