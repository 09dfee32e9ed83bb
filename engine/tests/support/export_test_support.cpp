/*
 * Builds one recordset from a table of field types and compares recordsets after their values have
 * passed through a file or another database. everyTypeRecordset creates its fields from kFields
 * and fills them by position from fixtureRows. expectSameRows walks two recordsets in step and
 * hands most pairs to sameValue, which picks a comparison by type and relaxes it according to
 * Keeps. The other functions open the connections used to read results back, and list or read the
 * exported files.
 */
#include "export_test_support.h"

#include "alias_test_support.h"

#include "automation/vb_date.h"
#include "automation/vb_text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace zelk::test_support {
namespace {

using automation::ByteArray;
using automation::Variant;

struct FieldShape {
    const char* name;
    ado::DataType type;
    std::int32_t size;
    std::int32_t attributes;
};

constexpr std::int32_t kNullable = ado::adFldIsNullable | ado::adFldMayBeNull;

// fixtureRows supplies values by position, so its rows must follow this order. The two binary
// fields must stay last, because switching binary off drops the final two entries here and in each
// row.
const FieldShape kFields[] = {
    {"id", ado::adInteger, 0, 0},
    {"small", ado::adSmallInt, 0, kNullable},
    {"big", ado::adBigInt, 0, kNullable},
    {"flag", ado::adBoolean, 0, kNullable},
    {"real", ado::adDouble, 0, kNullable},
    {"single", ado::adSingle, 0, kNullable},
    {"money", ado::adCurrency, 0, kNullable},
    {"amount", ado::adNumeric, 0, kNullable},
    {"day", ado::adDBDate, 0, kNullable},
    {"moment", ado::adDBTimeStamp, 0, kNullable},
    {"name", ado::adVarWChar, 50, kNullable},
    {"notes", ado::adLongVarWChar, 1073741823, kNullable | ado::adFldLong},
    {"guid", ado::adGUID, 0, kNullable},
    {"bytes", ado::adVarBinary, 20, kNullable},
    {"blob", ado::adLongVarBinary, 2147483647, kNullable | ado::adFldLong},
};

ByteArray pattern(std::size_t size) {
    ByteArray bytes(size);
    // Gives 3, 10, 17 and so on. As 7 and 256 share no factor, every 256 bytes in a row contain
    // each byte value once, zero and control bytes included.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) % 256);
    return bytes;
}

std::string longText(bool lineBreaks) {
    std::string text = lineBreaks ? "line one\r\nline two & <tag>\n" : "one line & <tag> ";
    // Each letter takes two bytes in UTF-8, so this adds 1500 characters but 3000 bytes, and a
    // length counted in the wrong unit shows.
    for (int i = 0; i < 1500; ++i) text += "\xC3\xA9";  // é
    return text;
}

std::vector<std::vector<Variant>> fixtureRows(const ExportFixtureOptions& options) {
    const Variant null = Variant::null();
    // Several values expose a lossy path: 9007199254740993 is 2^53 + 1, the first whole number a
    // double cannot hold, and 0.1 + 0.2 needs 17 digits to survive as text. The third row is Null
    // in everything but its id, and the ids rise from 1 to 4 so that rows can be put back in order
    // after a read.
    std::vector<std::vector<Variant>> rows = {
        {Variant(1), Variant(std::int16_t{-32768}), Variant(std::int64_t{9007199254740993}), Variant(true),
         Variant(2.718281828459045), Variant(1.5f), Variant(automation::Currency::fromDouble(1234.56)),
         Variant(*automation::Decimal::parse("1234567890.12")), Variant::date(automation::DateSerial(2024, 2, 29)),
         Variant::date(automation::DateSerial(2024, 2, 29) + automation::TimeSerial(13, 14, 15)),
         Variant("K\xC3\xB6ln \"quoted\", <&> ok"), Variant(longText(options.lineBreaks)),
         Variant("{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}"), Variant(ByteArray{0x00, 0xFF, 0x10}),
         Variant(pattern(1000))},
        {Variant(2), Variant(std::int16_t{7}), Variant(std::int64_t{-1}), Variant(false), Variant(0.1 + 0.2),
         Variant(-0.25f), Variant(automation::Currency::fromDouble(-0.01)),
         Variant(*automation::Decimal::parse("-0.5")), Variant::date(automation::DateSerial(1999, 12, 31)),
         Variant::date(automation::DateSerial(1999, 12, 31) + automation::TimeSerial(23, 59, 59)), Variant(""),
         Variant("semi;colon|pipe\ttab"), Variant("{5E0B8C2D-1F2A-4B3C-9D4E-0F1A2B3C4D5E}"), Variant(ByteArray{0xAB}),
         Variant(ByteArray{0x01})},
        {Variant(3), null, null, null, null, null, null, null, null, null, null, null, null, null, null},
        {Variant(4), Variant(std::int16_t{0}), Variant(std::int64_t{0}), Variant(true), Variant(-1e-300),
         Variant(3.4e38f), Variant(automation::Currency::fromDouble(0)), Variant(*automation::Decimal::parse("0")),
         Variant::date(automation::DateSerial(1900, 1, 1)),
         Variant::date(automation::DateSerial(2000, 1, 1) + automation::TimeSerial(0, 0, 1)),
         Variant(options.lineBreaks ? "  padded,\nsplit  " : "  padded  "), Variant("plain"), null, null, null},
    };
    // Must drop as many values as everyTypeRecordset drops fields, or setting a row would reach
    // past the last field.
    if (!options.binary)
        for (auto& row : rows) row.resize(row.size() - 2);
    return rows;
}

bool sameGuid(const std::string& a, const std::string& b) {
    auto bare = [](std::string text) {
        std::erase_if(text, [](char c) { return c == '{' || c == '}'; });
        return automation::LCase(text);
    };
    return bare(a) == bare(b);
}

std::string hexOf(const ByteArray& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (auto b : bytes) {
        // High half first: 0xAB gives A, then B. The digits are upper case because sameValue
        // upper-cases the actual text before comparing.
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

bool sameNumber(ado::DataType type, const Variant& expected, const Variant& actual, Keeps keeps) {
    // Anything neither numeric nor Boolean fails here, before the conversions below are tried on
    // it.
    if (!automation::IsNumeric(actual) && actual.type() != automation::VarType::Boolean) return false;
    // The tolerance is relative: about 9 for 9007199254740993, about 1.2e-12 for 1234.56, and none
    // for 0, which must come back exactly.
    if (keeps == Keeps::WorkbookCells)
        return std::fabs(expected.toDouble() - actual.toDouble()) <= 1e-15 * std::fabs(expected.toDouble());
    // Both sides are rounded to single precision, so a value that came back as a double or a short
    // decimal text still matches.
    if (type == ado::adSingle) return expected.toSingle() == actual.toSingle();
    // Compared as decimals because doubles would hide errors: 9007199254740993 and
    // 9007199254740992 are the same double.
    if (expected.type() == automation::VarType::Decimal || expected.type() == automation::VarType::Currency ||
        expected.type() == automation::VarType::LongLong)
        return expected.toDecimal() == actual.toDecimal();
    return expected.toDouble() == actual.toDouble();
}

}  // namespace

std::shared_ptr<ado::Recordset> everyTypeRecordset(const ExportFixtureOptions& options) {
    auto rs = ado::Recordset::create();
    const std::size_t fieldCount = std::size(kFields) - (options.binary ? 0 : 2);
    for (std::size_t i = 0; i < fieldCount; ++i) {
        auto& field = rs->fields().append(kFields[i].name, kFields[i].type, kFields[i].size, kFields[i].attributes);
        // Twelve digits with two decimals is exactly what the fixture's largest amount,
        // 1234567890.12, needs.
        if (kFields[i].type == ado::adNumeric) {
            field.setPrecision(12);
            field.setNumericScale(2);
        }
    }
    // ADO accepts new fields only while the recordset is closed, so all of them are appended
    // before this.
    rs->open();
    for (const auto& row : fixtureRows(options)) {
        rs->addNew();
        for (std::size_t i = 0; i < row.size(); ++i) rs->fields().item(i).setValue(row[i]);
        rs->update();
    }
    rs->updateBatch();  // rows as a query delivers them, not pending inserts
    rs->moveFirst();
    return rs;
}

::testing::AssertionResult sameValue(ado::DataType type, const Variant& expected, const Variant& actual, Keeps keeps) {
    auto differ = [&] {
        return ::testing::AssertionFailure()
               << "expected " << automation::typeName(expected.type()) << " \"" << expected.textOrEmpty() << "\", got "
               << automation::typeName(actual.type()) << " \"" << actual.textOrEmpty() << "\"";
    };
    // Must come before the Null check below, which would report an empty text against an empty
    // cell as a difference.
    if (keeps == Keeps::WorkbookCells && expected.isString() && expected.toString().empty() && actual.isNull())
        return ::testing::AssertionSuccess();
    // Two Nulls match and a single one does not; past this point both sides hold a value.
    if (expected.isNull() || actual.isNull())
        return expected.isNull() == actual.isNull() ? ::testing::AssertionSuccess() : differ();
    // Dates are counted in days, so 0.5 / 86400 is half a second: rounding noise passes, a full
    // second off does not. A text standing for a Boolean must read true or false before it is
    // converted, and bytes may also arrive as hexadecimal text.
    bool same = false;
    // Decided by the field type, since the expected GUID is itself a string and would otherwise
    // reach the exact text comparison at the end.
    if (type == ado::adGUID)
        same = sameGuid(expected.toString(), actual.textOrEmpty());
    else if (expected.type() == automation::VarType::ByteArray)
        same = actual.type() == automation::VarType::ByteArray
                   ? actual.toBytes() == expected.toBytes()
                   : automation::UCase(actual.textOrEmpty()) == hexOf(expected.toBytes());
    else if (expected.type() == automation::VarType::Boolean)
        same = (automation::IsNumeric(actual) || actual.type() == automation::VarType::Boolean ||
                automation::equalsNoCase(actual.textOrEmpty(), "true") ||
                automation::equalsNoCase(actual.textOrEmpty(), "false")) &&
               actual.toBool() == expected.toBool();
    else if (expected.type() == automation::VarType::Date)
        same = automation::IsDate(actual) && std::fabs(actual.toDate() - expected.toDate()) < 0.5 / 86400;
    else if (expected.isNumberKind())
        same = sameNumber(type, expected, actual, keeps);
    else {
        const bool trimmed = keeps == Keeps::TrimmedTexts;
        // Only the expected text is trimmed. The actual one must already have arrived without
        // blanks, so "  padded  " has to come back as "padded".
        const std::string text = trimmed ? automation::Trim(expected.toString()) : expected.toString();
        same = actual.textOrEmpty() == text;
    }
    return same ? ::testing::AssertionSuccess() : differ();
}

void expectSameRows(ado::Recordset& expected, ado::Recordset& actual, Keeps keeps) {
    // The loop below watches only the end of expected, so differing counts must stop the
    // comparison here.
    ASSERT_EQ(actual.recordCount(), expected.recordCount());
    // In ADO, moveFirst on a recordset without rows is an error.
    if (expected.recordCount() == 0) return;
    expected.moveFirst();
    actual.moveFirst();
    // Rows are paired by position, not by key, so both recordsets must already be in the same
    // order.
    for (; !expected.eof(); expected.moveNext(), actual.moveNext()) {
        for (auto& field : expected.fields()) {
            const Variant value = field.value();
            // A fixed-width or HTML file keeps no difference between Null and an empty text.
            const bool blank =
                keeps == Keeps::TrimmedTexts && !value.isNull() && automation::Trim(value.textOrEmpty()).empty();
            SCOPED_TRACE("row " + std::to_string(expected.absolutePosition()) + ", field " + field.name());
            const Variant got = actual.fields().item(field.name()).value();
            if (blank)
                EXPECT_TRUE(got.isNull() || got.textOrEmpty().empty());
            else
                EXPECT_TRUE(sameValue(field.type(), value, got, keeps));
        }
    }
}

std::shared_ptr<ado::Connection> desktopConnection() { return openSqliteFile(freshSqliteFile()); }

std::shared_ptr<ado::Recordset> readTextFile(ado::Connection& desktop, const std::string& folder,
                                             const std::string& fileName) {
    std::string table = fileName;
    // The dot before the extension cannot stay in the table name. Every dot is replaced, so
    // a.b.txt becomes a#b#txt.
    std::replace(table.begin(), table.end(), '.', '#');
    auto rows = desktop.execute("select * from [Text;DATABASE=" + folder + "].[" + table + "]");
    // Sorting by the first field, the id in the fixture's exports, lines the rows up for
    // expectSameRows.
    rows->setSort(rows->fields().item(std::size_t{0}).name());
    return rows;
}

std::shared_ptr<ado::Connection> aliasTestDatabase(Tarnwick& engine, const DataSource& source,
                                                   const std::string& alias) {
    engine.AddDbAlias(alias, "", source.name, source.user, source.password);
    auto connection = openConnection(source);  // makes the SQLite data source's file
    // The SQLite3 ODBC driver reads REAL values as 15-digit texts: the file is read directly.
    if (source.server == Server::Sqlite) return openSqliteFile(tarnwick::testing::sqliteFile());
    return connection;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // The iterator's order is unspecified, hence the sort below. It does not descend into
    // subfolders but lists their names too, and it throws if the folder does not exist.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zelk::test_support
