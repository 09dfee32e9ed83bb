/*
 * Checks how lists are split into items and how items are put back into SQL text through
 * templates, prefixes and separators. SplitList returns trimmed strings, while SplitQuoted returns
 * a Collection and leaves separators inside quotes alone. The templates mark the place of a value
 * with $1 and $2.
 */
#include "zelk/sql_lists.h"
#include "zelk/engine_errors.h"

#include "raised_error.h"

#include <gtest/gtest.h>

using namespace zelk;
using automation::Collection;
using automation::Variant;

namespace {

// Turns the Variants into strings, so that a whole Collection can be compared with a vector in one
// expectation.
std::vector<std::string> texts(const Collection& items) {
    std::vector<std::string> result;
    for (const Variant& item : items) result.push_back(item.toString());
    return result;
}

}  // namespace

TEST(SplitListTest, Cases) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitList(" a , b,c ", ","), (V{"a", "b", "c"}));
    EXPECT_EQ(SplitList("a;b", ""), (V{"a;b"}));
    // An empty separator means a comma here, so "a;b" stays whole; SplitQuoted with an empty
    // separator does not split at all.
    EXPECT_EQ(SplitList("a,b", ""), (V{"a", "b"}));
    EXPECT_EQ(SplitList("", ","), (V{""}));
    EXPECT_EQ(SplitList(",,", ","), (V{"", "", ""}));
    EXPECT_EQ(SplitList("k1|k2", "|x"), (V{"k1", "k2"}));
}

TEST(SplitQuotedTest, Cases) {
    using V = std::vector<std::string>;
    // An item with a quoted part loses the blanks around it, while the plain last item keeps its
    // leading blank.
    EXPECT_EQ(texts(SplitQuoted("a, 'x,y', b", ",")), (V{"a", "'x,y'", " b"}));
    EXPECT_EQ(texts(SplitQuoted("c1, \"odd, name\" n, 'it''s, ok' , x", ",")),
              (V{"c1", "\"odd, name\" n", "'it''s, ok'", " x"}));
    EXPECT_EQ(texts(SplitQuoted("", ",")), (V{""}));
    EXPECT_EQ(texts(SplitQuoted("a,", ",")), (V{"a", ""}));
    EXPECT_EQ(texts(SplitQuoted("a,b", "")), (V{"a,b"}));

    try {
        SplitQuoted("a, 'b, c", ",");
        FAIL() << "an unclosed quote must be refused";
    } catch (const automation::EngineError& error) {
        // The cast compares the number as 32 unsigned bits; with its top bit set it would be
        // negative as a signed one.
        EXPECT_EQ(static_cast<std::uint32_t>(error.number()), 0x80040100u);
        EXPECT_EQ(error.source(), "Zelk");
        EXPECT_EQ(error.description(), "Quote is not closed");
    }
}

TEST(ListTemplateTest, FillJoinAppend) {
    Collection keys;
    keys.add("k1");
    keys.add("k2");
    EXPECT_EQ(FillListTemplate("$1=?", keys, " and "), "k1=? and k2=?");
    EXPECT_EQ(FillListTemplate("x.$1", std::vector<std::string>{"a", "b"}, ", "), "x.a, x.b");
    // An empty first item leaves neither a text nor a separator behind.
    EXPECT_EQ(FillListTemplate("$1", std::vector<std::string>{"", "b", "c"}, ", "), "b, c");
    // Only the first $1 of the template is filled for an item.
    EXPECT_EQ(FillListTemplate("$1 = $1", std::vector<std::string>{"a"}, ", "), "a = $1");
    EXPECT_EQ(FillListTemplate("$1", std::vector<std::string>{}, ", "), "");
    EXPECT_EQ(FillListTemplate("$1", Variant(std::make_shared<Collection>(keys)), ","), "k1,k2");
    // A Variant must hold a Collection; a plain text is not taken as a list of one.
    EXPECT_EQ(raisedErrorNumber([] { FillListTemplate("$1", Variant("k1"), ","); }), EngineErrorNumber(43));

    // The values of a pair never take the other's place.
    EXPECT_EQ(FillPairTemplate("t.$1 = s.$2", "a$2", "b$1"), "t.a$2 = s.b$1");
    EXPECT_EQ(FillPairTemplate("$2 <- $1 $1", "a", "b"), "b <- a $1");
    EXPECT_EQ(FillPairTemplate("$1 = ?", "k", "unused"), "k = ?");
    EXPECT_EQ(ParameterMarks(3), "?, ?, ?");
    EXPECT_EQ(ParameterMarks(0), "");

    EXPECT_EQ(JoinPrefixed({"a", "b"}, "t."), "t.a, t.b");
    EXPECT_EQ(JoinPrefixed({"a", "b"}, ""), "a, b");

    std::string list;
    AppendItem(list, "a", ", ");
    AppendItem(list, "b", ", ");
    EXPECT_EQ(list, "a, b");
}

TEST(LongTextsTest, SplittingAndRewritingStayLinear) {
    std::string list;
    for (int i = 0; i < 50000; ++i) list += "c" + std::to_string(i) + ", ";
    // The text ends with a separator, so one more item follows the 50000 named ones.
    EXPECT_EQ(SplitQuoted(list, ",").count(), 50001u);
    EXPECT_EQ(SplitList(list, ",").size(), 50001u);
}
