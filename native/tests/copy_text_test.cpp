// Row sets as COPY text: each value as PostgreSQL's input functions read it back, or none
// where a value cannot be written whole.

#include <gtest/gtest.h>

#include <cstring>

#include "copy_text.h"

namespace vumo {
namespace {

// The bytes copied stop at the element's size while the indicator keeps the full length, so a
// value too long for the buffer looks like one a driver has cut. With the default width of 16, the
// 19 characters of "0123456789abcdefXYZ" leave an indicator of 19 beside a shortened element.
ColumnBuffer textBuffer(const std::string& value, int32_t width = 16) {
    ColumnBuffer buffer(1, width, 12);
    std::memcpy(buffer.element(0), value.data(), std::min<size_t>(value.size(), buffer.elementSize()));
    buffer.indicator(0) = static_cast<SQLLEN>(value.size());
    return buffer;
}

// The width is given as 0, so the element's size has to come from the tag. T must be the C type
// that belongs to the tag, because sizeof value bytes are copied without a check against the
// element.
template <typename T>
ColumnBuffer fixedBuffer(int16_t tag, const T& value) {
    ColumnBuffer buffer(1, 0, tag);
    std::memcpy(buffer.element(0), &value, sizeof value);
    buffer.indicator(0) = sizeof value;
    return buffer;
}

// The indicator alone makes the value NULL; the element's bytes are not set here.
ColumnBuffer nullBuffer(int16_t tag) {
    ColumnBuffer buffer(1, 8, tag);
    buffer.indicator(0) = SQL_NULL_DATA;
    return buffer;
}

// Runs one buffer as a one-row, one-column set. The text already in the string shows that
// appendCopyRows adds to its output, and that a refusal leaves the output as it was. The five
// characters of "kept|" are cut off again before the comparison.
std::optional<std::string> line(const ColumnBuffer& buffer) {
    std::string out = "kept|";
    const std::vector<ColumnBuffer> buffers{buffer};
    if (!appendCopyRows(out, buffers, 1)) {
        EXPECT_EQ(out, "kept|") << "nothing appended";
        return std::nullopt;
    }
    return out.substr(5);
}

// An absent text means the value must be refused, which differs from an empty value, whose text is
// a bare line end.
struct ValueCase {
    const char* what;
    ColumnBuffer buffer;
    std::optional<std::string> text;
};

void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.what; }

class CopyTextTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CopyTextTest, WritesTheValue) { EXPECT_EQ(line(GetParam().buffer), GetParam().text); }

// A backslash inside a value is doubled, which keeps the text \N (written \\N) apart from a real
// NULL (written \N). The big integer is 2^53 + 1, which a double cannot hold, so a detour through
// floating point would show.
INSTANTIATE_TEST_SUITE_P(
    Values, CopyTextTest,
    ::testing::Values(
        ValueCase{"plain text", textBuffer("Grüße"), "Grüße\n"},
        ValueCase{"escapes", textBuffer("a\tb\nc\rd\\e"), "a\\tb\\nc\\rd\\\\e\n"},
        ValueCase{"the NULL mark as text", textBuffer("\\N"), "\\\\N\n"}, ValueCase{"empty text", textBuffer(""), "\n"},
        ValueCase{"NULL", nullBuffer(12), "\\N\n"},
        ValueCase{"NUL byte", textBuffer(std::string("a\0b", 3)), std::nullopt},
        ValueCase{"cut short", textBuffer("0123456789abcdefXYZ"), std::nullopt},
        ValueCase{"binary",
                  [] {
                      // The copy names its length because the literal starts with a zero byte,
                      // where a string function would stop. The expected text has two backslashes
                      // before the x: COPY's unescaping takes one away, and bytea input then reads
                      // \x00ff41.
                      ColumnBuffer b(1, 4, -3);
                      std::memcpy(b.element(0), "\x00\xff\x41", 3);
                      b.indicator(0) = 3;
                      return b;
                  }(),
                  "\\\\x00ff41\n"},
        ValueCase{"integer", fixedBuffer<int32_t>(4, -2147483647), "-2147483647\n"},
        ValueCase{"big integer", fixedBuffer<int64_t>(-5, 9007199254740993LL), "9007199254740993\n"},
        ValueCase{"double kept exactly", fixedBuffer<double>(8, 0.1 + 0.2), "0.30000000000000004\n"},
        ValueCase{"timestamp", fixedBuffer(11, SQL_TIMESTAMP_STRUCT{2024, 2, 29, 13, 5, 9, 250000000}),
                  "2024-02-29 13:05:09.25\n"},
        ValueCase{"midnight keeps its time", fixedBuffer(11, SQL_TIMESTAMP_STRUCT{1999, 12, 31, 0, 0, 0, 0}),
                  "1999-12-31 00:00:00\n"},
        ValueCase{"day zero keeps its date", fixedBuffer(11, SQL_TIMESTAMP_STRUCT{1899, 12, 30, 8, 30, 0, 0}),
                  "1899-12-30 08:30:00\n"},
        ValueCase{"no date", fixedBuffer(11, SQL_TIMESTAMP_STRUCT{2023, 2, 29, 0, 0, 0, 0}), std::nullopt},
        ValueCase{"date", fixedBuffer(9, SQL_DATE_STRUCT{2000, 1, 2}), "2000-01-02\n"}));

TEST(CopyText, SeparatesValuesByTabsAndRowsByLines) {
    // One buffer per column, each with room for two rows; the output is put together row by row
    // across them.
    std::vector<ColumnBuffer> buffers{ColumnBuffer(2, 0, 4), ColumnBuffer(2, 8, 12)};
    for (int32_t row = 0; row < 2; ++row) {
        const int32_t id = row + 1;
        std::memcpy(buffers[0].element(row), &id, sizeof id);
        std::memcpy(buffers[1].element(row), "xy", 2);
        // The second row's element holds "xy" as well, yet \N is expected: the indicator decides,
        // not the bytes.
        buffers[1].indicator(row) = row == 0 ? 2 : SQL_NULL_DATA;
    }
    std::string out;
    ASSERT_TRUE(appendCopyRows(out, buffers, 2));
    EXPECT_EQ(out, "1\txy\n2\t\\N\n");
}

TEST(CopyText, CarriesBinaryValuesOnlyIntoBinaryColumns) {
    // No values are filled in, since the answer depends on the buffer's tag and the column's type.
    // Binary goes out as hex digits, which a varchar column would store as those characters.
    const ColumnBuffer binary(1, 4, -3), text(1, 4, 12), number(1, 0, 4);
    ColumnDescription bytea{"b", -4, 0, 0, 1}, varchar{"v", 12, 40, 0, 1};
    EXPECT_TRUE(copyCarries(binary, bytea));
    EXPECT_FALSE(copyCarries(binary, varchar));
    EXPECT_TRUE(copyCarries(text, bytea));
    EXPECT_TRUE(copyCarries(number, varchar));
    EXPECT_FALSE(copyCarries(ColumnBuffer(1, 0, 99), varchar)) << "a tag without a text";
}

}  // namespace
}  // namespace vumo
