// VB's text functions give one answer whether the engine calls them in C++ or a rule calls
// them in SQL: both count characters of UTF-8 text.

#include <gtest/gtest.h>

#include <functional>

#include "automation/vb_text.h"
#include "jet/jet_forms.h"
#include "sqlite_fixture.h"

namespace {

namespace vb = automation;

// Both roads are held to one fixed answer rather than to each other, so a mistake they share still
// fails.
struct RoadCase {
    const char* sql;                      // as a rule writes it
    // A callable, not a stored result, so the C++ call runs inside the test that reports it.
    std::function<std::string()> direct;  // the same call through the automation layer
    const char* expected;                 // tagged as the SQL road reports it
};

// The tag makes the type part of the comparison: 5 becomes "int:5", which a text "5" would not
// match.
std::string number(std::size_t value) { return "int:" + std::to_string(value); }
std::string text(const std::string& value) { return "text:" + value; }

const RoadCase kCases[] = {
    {"Len('h\u00e9llo')", [] { return number(vb::Len("h\u00e9llo")); }, "int:5"},
    {"Len('\u20ac\U0001F600')", [] { return number(vb::Len("\u20ac\U0001F600")); }, "int:2"},
    {"Mid('h\u00e9llo', 2, 1)", [] { return text(vb::Mid("h\u00e9llo", 2, 1)); }, "text:\u00e9"},
    {"Mid('h\u00e9llo', 3)", [] { return text(vb::Mid("h\u00e9llo", 3)); }, "text:llo"},
    {"Mid('\u00e4\u00f6\u00fc', 4)", [] { return text(vb::Mid("\u00e4\u00f6\u00fc", 4)); }, "text:"},
    {"Left('\u00e4\u00f6\u00fc', 2)", [] { return text(vb::Left("\u00e4\u00f6\u00fc", 2)); }, "text:\u00e4\u00f6"},
    {"Right('stra\u00dfe', 2)", [] { return text(vb::Right("stra\u00dfe", 2)); }, "text:\u00dfe"},
    {"Right('\u20ac', 5)", [] { return text(vb::Right("\u20ac", 5)); }, "text:\u20ac"},
    {"InStr('h\u00e9llo', 'l')", [] { return number(vb::InStr("h\u00e9llo", "l")); }, "int:3"},
    {"InStr(4, 'h\u00e9llo', 'l')", [] { return number(vb::InStr(4, "h\u00e9llo", "l")); }, "int:4"},
    {"InStr('\u20ac\u20acx', 'X')", [] { return number(vb::InStr("\u20ac\u20acx", "X", vb::CompareMethod::Text)); },
     "int:3"},
    {"InStr(1, '\u20ac\u20acx', 'X', 0)", [] { return number(vb::InStr(1, "\u20ac\u20acx", "X")); }, "int:0"},
    {"InStr(4, '\u00e9\u00e9\u00e9', '')", [] { return number(vb::InStr(4, "\u00e9\u00e9\u00e9", "")); }, "int:4"},
    {"InStr(5, '\u00e9\u00e9\u00e9', '')", [] { return number(vb::InStr(5, "\u00e9\u00e9\u00e9", "")); }, "int:0"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in RoadCase's namespace.
void PrintTo(const RoadCase& c, std::ostream* out) { *out << c.sql; }

class VbTextRoads : public ::testing::TestWithParam<RoadCase> {};

TEST_P(VbTextRoads, GiveTheSameAnswer) {
    const RoadCase& c = GetParam();
    auto db = jet::testing::openDatabase();
    // EXPECT rather than ASSERT, so the C++ road is still checked when the SQL road fails.
    EXPECT_EQ(jet::testing::evaluate(db.get(), jet::rewriteJetForms(std::string("SELECT ") + c.sql)), c.expected)
        << c.sql;
    EXPECT_EQ(c.direct(), c.expected) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(NonAsciiText, VbTextRoads, ::testing::ValuesIn(kCases));

}  // namespace
