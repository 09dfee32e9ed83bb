// Rows kept compact give back exactly the Variants they were given, read whole or value by
// value in any order, across the store's blocks; rows put into a recordset value by value read
// back as loaded rows.
#include "packed_rows.h"

#include "ado/ado_error.h"
#include "ado/row_loader.h"
#include "raised_error.h"
#include "recordset_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using ado::PackedRows;
using automation::Variant;

std::vector<Variant> everyKind() {
    return {
        Variant(),
        Variant::null(),
        Variant(true),
        Variant(false),
        Variant(std::int16_t{-32768}),
        Variant(std::int32_t{-2147483647}),
        Variant(std::int64_t{9007199254740993}),
        Variant(std::uint8_t{200}),
        Variant(1.5f),
        Variant(-0.1),
        Variant(automation::Currency{-123456789}),
        Variant(*automation::Decimal::parse("-79228162514264337593543.950335")),
        Variant::date(45000.75),
        Variant::errorValue(-2147352572),
        Variant(std::string()),
        Variant("Grüße"),
        Variant(std::string(254, 'a')),  // the longest length of one byte
        Variant(std::string(255, 'b')),  // the shortest of nine
        Variant(std::string("\0x\0", 3)),
        Variant(automation::ByteArray{}),
        Variant(automation::ByteArray(70000, 0xFE)),
    };
}

std::vector<const void*> recordsOf(const PackedRows& rows) {
    std::vector<const void*> records;
    rows.forEachRecord([&](const void* record) { records.push_back(record); });
    return records;
}

TEST(PackedRows, EveryKindReadsBackTheSameWholeAndByField) {
    const std::vector<Variant> values = everyKind();
    PackedRows rows(values.size());
    rows.append(values);
    std::vector<Variant> reversed(values.rbegin(), values.rend());
    PackedRows other(values.size());
    other.append(reversed);
    rows.append(reversed);

    const auto records = recordsOf(rows);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(rows.values(records[0]), values);
    EXPECT_EQ(rows.values(records[1]), reversed);
    // In field order, backwards, and alternating between rows and stores: no position read
    // before may lead a later read astray.
    const void* otherRecord = recordsOf(other).front();
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(rows.value(records[0], i), values[i]) << "field " << i;
        EXPECT_EQ(rows.value(records[1], i), reversed[i]) << "field " << i;
        EXPECT_EQ(other.value(otherRecord, i), reversed[i]) << "field " << i;
    }
    for (std::size_t i = values.size(); i-- > 0;) EXPECT_EQ(rows.value(records[0], i), values[i]) << "field " << i;
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(rows.value(records[0], i).type(), values[i].type());
}

TEST(PackedRows, RowsAcrossBlocksComeBackInOrder) {
    PackedRows rows(3);
    const std::string kilobyte(1000, 'k');
    const int count = 3000;  // three megabytes: several blocks
    for (int i = 0; i < count; ++i) {
        rows.beginRow();
        rows.putLong(i);
        rows.putText(i == 1500 ? std::string(3u << 20, 'w') : kilobyte);  // a record larger than a block
        rows.putDate(40000.0 + i);
        rows.endRow();
    }
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
    int i = 0;
    rows.forEachRecord([&](const void* record) {
        ASSERT_EQ(rows.value(record, 0), Variant(std::int32_t{i}));
        ASSERT_EQ(rows.value(record, 1).stringValue()->size(), i == 1500 ? 3u << 20 : 1000u);
        ASSERT_EQ(rows.value(record, 2), Variant::date(40000.0 + i));
        ++i;
    });
    EXPECT_EQ(i, count);
}

TEST(PackedRows, RowsOfNoFieldsStillCount) {
    PackedRows rows(0);
    rows.append({});
    rows.append({});
    EXPECT_EQ(recordsOf(rows).size(), 2u);
    EXPECT_TRUE(rows.values(recordsOf(rows)[1]).empty());
}

TEST(PackedRows, RefusesWhatItCannotKeep) {
    PackedRows rows(2);
    EXPECT_THROW(rows.append({Variant(1)}), std::invalid_argument);
    EXPECT_THROW(rows.append({Variant(1), Variant(std::make_shared<automation::Object>())}), std::invalid_argument);
    rows.append({Variant(1), Variant("kept")});
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.values(recordsOf(rows)[0]), (std::vector<Variant>{Variant(1), Variant("kept")}));
    EXPECT_THROW(rows.value(recordsOf(rows)[0], 2), std::out_of_range);
}

}  // namespace

// --- rows put into a recordset value by value (RowLoader)

namespace {

using ado::Recordset;
using ado::RowLoader;

// Values of other types than their fields', a Null and an empty text among them.
const std::vector<std::vector<Variant>> kPeopleRows = {
    {Variant("7"), Variant("Ng"), Variant::date(40000.5), Variant(12.345), Variant(1)},
    {Variant(8.0), Variant::null(), Variant("2001-02-03"), Variant("0"), Variant("False")},
    {Variant(std::int64_t{9}), Variant(std::string()), Variant::null(), Variant(std::int16_t{-4}), Variant(true)},
};

std::vector<std::vector<std::string>> typedTexts(Recordset& rs) {
    std::vector<std::vector<std::string>> rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        std::vector<std::string>& row = rows.emplace_back();
        row.push_back(std::to_string(rs.bookmark().toInt64()));
        for (std::size_t i = 0; i < rs.fields().count(); ++i) {
            const Variant value = rs.fields()[i].value();
            row.push_back(std::to_string(static_cast<int>(value.type())) + ":" + value.textOrEmpty());
        }
    }
    return rows;
}

// The rows join after those already there, read back as loadRow leaves them (each value of
// its field's type), with the next bookmarks; a finished loader goes on with new rows.
TEST(RowLoader, RowsPutValueByValueReadBackAsLoadedRows) {
    auto loaded = ado::testing::makePeople();
    auto put = ado::testing::makePeople();
    for (const auto& row : kPeopleRows) loaded->loadRow(row);
    RowLoader loader(*put);
    for (std::size_t i = 0; i < kPeopleRows.size(); ++i) {
        for (const Variant& value : kPeopleRows[i]) loader.put(value);
        loader.endRow();
        if (i == 0) loader.finish();
    }
    loader.finish();
    loader.finish();  // nothing more to add
    EXPECT_EQ(put->recordCount(), 9);
    EXPECT_EQ(typedTexts(*put), typedTexts(*loaded));
}

// A row of too many or too few values, an object reference and a value its field cannot take
// are refused, as loadRow refuses them; the rows ended before stay and nothing else joins.
TEST(RowLoader, RefusesWhatLoadRowRefuses) {
    struct Case {
        const char* what;
        std::vector<Variant> values;
        std::int32_t error;
    };
    const std::vector<Case> cases = {
        {"too many",
         {Variant(1), Variant("a"), Variant::null(), Variant(1), Variant(true), Variant(2)},
         ado::error::adErrInvalidArgument},
        {"too few", {Variant(1), Variant("a")}, ado::error::adErrInvalidArgument},
        {"an object",
         {Variant(1), Variant(std::make_shared<automation::Object>()), Variant::null(), Variant(1), Variant(true)},
         ado::error::adErrInvalidArgument},
        {"no number",
         {Variant("x1"), Variant("a"), Variant::null(), Variant(1), Variant(true)},
         ado::error::adErrDataConversion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rs = ado::testing::makePeople();
        RowLoader loader(*rs);
        for (const Variant& value : kPeopleRows[0]) loader.put(value);
        loader.endRow();
        EXPECT_EQ(raisedErrorNumber([&] {
                      for (const Variant& value : c.values) loader.put(value);
                      loader.endRow();
                  }),
                  c.error);
        if (c.values.size() == 5 && c.error != ado::error::adErrInvalidArgument) {
            EXPECT_EQ(raisedErrorNumber([&] { rs->loadRow(c.values); }), c.error);
        }
        loader.finish();
        EXPECT_EQ(rs->recordCount(), 7);
    }
}

}  // namespace
