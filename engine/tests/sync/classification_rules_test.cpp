// The classification's rules as tables of cases: the tables each task asks for, how keys and
// other values compare, the key-type groups and the literals of a key range.

#include "sync/class_tables.h"
#include "sync/key_comparison.h"
#include "sync/method_choice.h"

#include "automation/engine_error.h"
#include "automation/vb_date.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using automation::Decimal;
using automation::Variant;

TEST(ClassificationRules, EachTaskAsksForItsTables) {
    const std::pair<std::int32_t, zelk::ClassTableMask> cases[] = {
        {1, 1},    {2, 8},    {3, 9},   {4, 73},   {5, 73},   {8, 4},    {16, 128}, {32, 32},
        {48, 256}, {24, 132}, {40, 36}, {56, 260}, {448, 30}, {512, 66}, {513, 1},
    };
    for (const auto& [task, mask] : cases) EXPECT_EQ(zelk::ClassTableMaskFor(task), mask) << task;
    EXPECT_TRUE(zelk::HasMaskBit(30, 0));
    EXPECT_FALSE(zelk::HasMaskBit(30, 1));
}

Variant date(const char* text) { return Variant::date(*automation::parseDate(text)); }

TEST(ClassificationRules, KeysCompareInTheDecidingSidesKind) {
    struct Case {
        Variant source;
        Variant target;
        int side;
        int order;
    };
    const Case cases[] = {
        {Variant("A1 "), Variant("A1"), 1, 0},  // blanks around a text do not count
        {Variant("  A1"), Variant("A1"), 2, 0},
        {Variant("abc"), Variant("ABC"), 1, 1},          // case counts, by the bytes
        {Variant("\xC3\xA9"), Variant("z"), 1, 1},       // UTF-8 bytes: code point order
        {Variant(std::int64_t{5}), Variant("5"), 1, 0},  // the target text becomes a number
        {Variant(std::int64_t{10}), Variant("9"), 1, 1},
        {Variant("10"), Variant(std::int64_t{9}), 1, -1},  // the target number becomes a text
        {Variant("10"), Variant(std::int64_t{9}), 2, 1},
        {Variant(Decimal::parse("1.50").value()), Variant(1.5), 1, 0},
        {Variant(std::int64_t{9007199254740993}), Variant(Decimal::parse("9007199254740992").value()), 1, 1},
        {date("2020-01-02"), Variant("2020-01-02"), 1, 0},
        {date("2020-01-02"), date("2020-01-01 23:59:59"), 1, 1},
        {Variant::null(), Variant(std::int64_t{1}), 1, -1},
        {Variant(std::int64_t{1}), Variant::null(), 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zelk::CompareKeyValues(c.source, c.target, c.side), c.order)
            << c.source.textOrEmpty() << " / " << c.target.textOrEmpty() << " side " << c.side;
    EXPECT_THROW(zelk::CompareKeyValues(Variant(std::int64_t{5}), Variant("five"), 1), automation::EngineError);
}

// A date-time key kept as text (SQLite) is the moment SQLite reads it as, whatever its form,
// beside a date of the program and beside another text; a text SQLite reads as no date-time
// (empty, long, a key's text with more after it) is compared by its bytes, before every moment,
// and never fails the run.
TEST(ClassificationRules, DateTimeKeyTextsCompareByTheMomentSqliteReads) {
    const auto key = [](const Variant& value) { return zelk::KeyValue(value, zelk::KeyKind::Date); };
    struct Case {
        Variant a;
        Variant b;
        int order;
    };
    const std::string longText(200, '9');
    const Case cases[] = {
        {Variant("2024-01-02T10:00:00.000Z"), Variant("2024-01-02 10:00:00"), 0},
        {Variant("2024-01-02 15:00:00+05:00"), Variant("2024-01-02T10:00"), 0},
        {Variant("2024-01-02 10:00:00+05:00"), Variant("2024-01-02 10:00:00"), -1},
        {Variant("2024-01-02 10:00:01.4996"), Variant("2024-01-02 10:00:01.5"), 0},  // to the millisecond
        {Variant("2024-01-02 10:00:01.501"), Variant("2024-01-02 10:00:01.5"), 1},
        {Variant("2024-02-30"), Variant("2024-03-01 00:00"), 0},
        {date("2024-01-02 10:00:00"), Variant("2024-01-02T10:00:00.000Z"), 0},
        {date("2024-01-02 10:00:01"), Variant("2024-01-02T10:00:00.000Z"), 1},
        {Variant("2024-01-02 10:00:01.5 (old)"), Variant("2024-01-02 10:00:01.5"), -1},
        {Variant("2024-01-02 10:00:01.5 (old)"), date("1900-01-01"), -1},
        {Variant("2024-01-02 10:00:01.5 (old)"), Variant("2024-01-02 10:00:01.5 (old)"), 0},
        {Variant(""), Variant(longText), -1},
        {Variant(longText), Variant(longText), 0},
        {Variant::null(), Variant(""), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.textOrEmpty() + " / " + c.b.textOrEmpty());
        EXPECT_EQ(compare(key(c.a), key(c.b)), c.order);
        EXPECT_EQ(compare(key(c.b), key(c.a)), -c.order);
    }
    EXPECT_EQ(key(Variant("2024-01-02 10:00:01.5 (old)")).text(), "'2024-01-02 10:00:01.5 (old)'");
    EXPECT_EQ(key(Variant("2024-01-02T10:00:00.000Z")).text(), "'2024-01-02T10:00:00.000Z'");
}

TEST(ClassificationRules, OtherValuesAreEqualByValueNotByKind) {
    struct Case {
        Variant a;
        Variant b;
        bool equal;
    };
    const Case cases[] = {
        {Variant("abc "), Variant("abc"), true},
        {Variant("ABC"), Variant("abc"), false},
        {Variant(" abc"), Variant("abc"), false},
        {Variant::null(), Variant::null(), true},
        {Variant("   "), Variant(""), true},
        {Variant("   "), Variant("a"), false},
        {Variant("a\t"), Variant("a"), false},  // only blanks are trailing blanks
        {Variant::null(), Variant(""), false},
        {Variant(1.0), Variant(1.0 + 2e-14), true},
        {Variant(1.0), Variant(1.0 + 5e-14), false},
        {Variant(0.1f), Variant(0.1), true},  // single precision decides the tolerance
        {Variant(true), Variant(std::int64_t{5}), true},
        {Variant(true), Variant("abc"), false},  // a value that is no truth value differs
        {Variant(std::int64_t{12}), Variant("12.0"), true},
        {Variant(std::int64_t{12}), Variant("12a"), false},
        {Variant(Decimal::parse("5.00").value()), Variant(std::int64_t{5}), true},
        {Variant(Decimal::parse("12.34").value()), Variant(12.34), true},
        {Variant(Decimal::parse("123456789.12").value()), Variant(123456789.12), true},
        {Variant(std::int32_t{7}), Variant(std::int64_t{7}), true},
        {date("2020-01-02"), Variant("2020-01-02"), true},
        {date("2020-01-02"), Variant("2020-01-03"), false},
        {Variant(automation::ByteArray{1, 2}), Variant(automation::ByteArray{1, 2}), true},
        {Variant(automation::ByteArray{1, 2}), Variant(automation::ByteArray{1, 3}), false},
        // date-time texts that differ only in the zeros ending their fractions of a second
        {Variant("2024-02-29 13:45:10.5"), Variant("2024-02-29 13:45:10.500"), true},
        {Variant("2024-02-29 13:45:10"), Variant("2024-02-29 13:45:10.000000"), true},
        {Variant("13:45:10.250"), Variant("13:45:10.25"), true},
        {Variant("2024-02-29 13:45:10.5"), Variant("2024-02-29 13:45:10.05"), false},
        {Variant("2024-02-29 13:45:10.5"), Variant("2024-02-29 13:45:11"), false},
        {Variant("v1.50"), Variant("v1.5"), false},  // no time of day before the point
        {Variant("12:00:00.5x"), Variant("12:00:00.5"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zelk::ValuesEqual(c.a, c.b), c.equal) << c.a.textOrEmpty() << " / " << c.b.textOrEmpty();
        EXPECT_EQ(zelk::ValuesEqual(c.b, c.a), c.equal) << c.b.textOrEmpty() << " / " << c.a.textOrEmpty();
    }
}

TEST(ClassificationRules, KeyTypeGroups) {
    const std::tuple<std::int16_t, std::int16_t, bool> cases[] = {
        {3, 131, false},  {3, 20, true},  {2, 21, true},    {4, 5, true},   {7, 135, true}, {133, 134, true},
        {202, 200, true}, {8, 129, true}, {131, 131, true}, {6, 14, false}, {11, 3, false}, {203, 202, false},
    };
    for (const auto& [a, b, same] : cases) EXPECT_EQ(zelk::SameKeyTypeGroup(a, b), same) << a << " " << b;
}

TEST(ClassificationRules, RangeLiteralsAreTheSameInEveryLocale) {
    EXPECT_EQ(zelk::RangeLiteral(Variant("it's")), "'it''s'");
    EXPECT_EQ(zelk::RangeLiteral(Variant(1.5)), "1.5");
    EXPECT_EQ(zelk::RangeLiteral(Variant(Decimal::parse("-1234.50").value())), "-1234.5");
    EXPECT_EQ(zelk::RangeLiteral(Variant(std::int64_t{5000})), "5000");
    EXPECT_EQ(zelk::RangeLiteral(date("2020-01-02")), "'2020-01-02'");
    EXPECT_EQ(zelk::RangeLiteral(date("2020-01-02 10:30:00")), "'2020-01-02 10:30:00'");

    EXPECT_EQ(zelk::AddKeyRangeFilter("", "id", "s", Variant(std::int64_t{5000}), Variant(std::int64_t{1000})),
              "((s.id>=1000) AND (s.id<=5000))");
    EXPECT_EQ(zelk::AddKeyRangeFilter(" t.x > 5 ", "code", "t", Variant("k'z"), Variant("a")),
              "(t.x > 5) AND ((t.code>='a') AND (t.code<='k''z'))");
    EXPECT_EQ(zelk::AddKeyRangeFilter("", "id", "", Variant(std::int64_t{2}), Variant(std::int64_t{1})),
              "((id>=1) AND (id<=2))");
}

// A server that reads backslash escapes (MariaDB by default) gets the bounds' backslashes
// doubled; the others read them as they are.
TEST(ClassificationRules, RangeLiteralsFollowTheServersRules) {
    const sqltext::LiteralRules maria{sqltext::DbmsKind::MariaDb, true};
    const sqltext::LiteralRules noEscapes{sqltext::DbmsKind::MariaDb, false};
    EXPECT_EQ(zelk::RangeLiteral(Variant("a\\'b"), maria), "'a\\\\''b'");
    EXPECT_EQ(zelk::RangeLiteral(Variant("a\\'b"), noEscapes), "'a\\''b'");
    EXPECT_EQ(zelk::RangeLiteral(Variant("a\\'b")), "'a\\''b'");
    EXPECT_EQ(zelk::AddKeyRangeFilter("", "code", "t", Variant("z\\"), Variant("\\"), maria),
              "((t.code>='\\\\') AND (t.code<='z\\\\'))");
}

}  // namespace
