// Parameter arrays: their values and indicators, and the rows they write when bound to a
// statement of the native library on each driver.
#include "aliases/parameter_array.h"
#include "alias_test_support.h"
#include "aliases/vumo_link.h"

#include "automation/engine_error.h"
#include "automation/vb_date.h"
#include "automation/vb_text.h"

#include <gtest/gtest.h>

namespace {

using namespace zelk;
using namespace zelk::test_support;
using automation::Variant;
using Rows = std::vector<std::vector<std::optional<std::string>>>;

// Each setBuffer overload fixes the kind, the bytes per element and the number of elements from
// the vector it gets: three 16-bit integers give size 2 and count 3. A date takes 16 bytes, not
// the 8 of the double it is set from.
TEST(ParameterArray, BufferKindsGiveTypeSizeAndIndicators) {
    struct Case {
        // A function instead of a value, because the buffers differ in C++ type and each case has
        // to pick its own overload.
        std::function<void(ParameterArray&)> set;
        ParameterArray::Kind kind;
        std::int16_t elementSize;
        std::int16_t arraySize;
        std::string typeWord;
    } cases[] = {
        {[](ParameterArray& a) {
             a.setBuffer(std::vector<std::int16_t>{1, 2, 3});
         },
         ParameterArray::kInteger, 2, 3, "integer"},
        {[](ParameterArray& a) {
             a.setBuffer(std::vector<std::int32_t>{1, 2});
         },
         ParameterArray::kLong, 4, 2, "long"},
        {[](ParameterArray& a) { a.setBuffer(std::vector<double>{1.5}); }, ParameterArray::kDouble, 8, 1, "double"},
        {[](ParameterArray& a) {
             a.setBuffer(DateArray{{45000.0, 45001.5}});
         },
         ParameterArray::kTimestamp, 16, 2, "timestamp"},
    };
    for (const auto& c : cases) {
        ParameterArray array;
        c.set(array);
        EXPECT_EQ(array.ValueType(), c.kind);
        EXPECT_EQ(array.ElementSize(), c.elementSize);
        EXPECT_EQ(array.ArraySize(), c.arraySize);
        EXPECT_EQ(ParameterArray::TypeWord(c.kind), c.typeWord);
        // The loop runs one past the last row on purpose of the bound "<=": that index reads 0 as
        // well, whereas Element and SetElement raise an error outside the array.
        for (std::int16_t i = 0; i <= c.arraySize; ++i) EXPECT_EQ(array.Indicator(i), 0);
        array.SetElementSize(99);  // only a "char" array takes a slot width
        EXPECT_EQ(array.ElementSize(), c.elementSize);
    }
}

TEST(ParameterArray, ElementsAreSetReadAndMarkedNull) {
    ParameterArray longs;
    longs.setBuffer(std::vector<std::int32_t>{10, 20, 30});
    longs.SetElement(1, Variant(25));
    // Null is kept in the indicator, which becomes -1, and not in the number itself. Setting a
    // value later has to clear the mark again, as the next lines check.
    longs.SetElement(2, Variant::null());
    EXPECT_EQ(longs.Element(1).toInt32(), 25);
    EXPECT_TRUE(longs.Element(2).isNull());
    EXPECT_EQ(longs.Indicator(2), -1);
    longs.SetElement(2, Variant(31));  // the old number stays until then
    EXPECT_EQ(longs.Element(2).toInt32(), 31);
    // Valid indexes run from 0 to 2 for three elements, so 3 and -1 are the nearest ones outside.
    EXPECT_THROW(longs.SetElement(3, Variant(1)), automation::EngineError);
    EXPECT_THROW(longs.Element(-1), automation::EngineError);

    ParameterArray dates;
    // The zeros only give the array its three rows; the real date is set afterwards.
    dates.setBuffer(DateArray{{0, 0, 0}});
    dates.SetElement(0, Variant::date(automation::DateSerial(2024, 2, 29) + automation::TimeSerial(13, 14, 15)));
    EXPECT_EQ(dates.Element(0).toString(), "2024-02-29 13:14:15");

    ParameterArray chars;
    // A text buffer does not tell where its rows end, so the count and the slot width are set by
    // hand: 20 characters as 2 slots of 10 put all the A's in row 0 and all the B's in row 1.
    chars.setBuffer(std::string("AAAAAAAAAABBBBBBBBBB"));
    chars.SetArraySize(2);
    chars.SetElementSize(10);
    chars.SetElement(1, Variant("wxyz"));
    // Only the first four characters of the slot are overwritten, so Element, which reads the full
    // width, still shows six old B's behind them.
    EXPECT_EQ(chars.Element(1).toString(), "wxyzBBBBBB");
    EXPECT_EQ(chars.Indicator(1), -3);
    EXPECT_EQ(chars.Element(0).toString(), "AAAAAAAAAA");
    // Thirteen characters go into a slot of ten: the last three are cut and must not run into row
    // 1.
    chars.SetElement(0, Variant("0123456789012"));  // at most the slot's width
    EXPECT_EQ(chars.Element(0).toString(), "0123456789");
}

// The rows that arrays of each kind write, read back; a text shorter than its slot is written
// alone, and a null row writes NULL.
TEST(ParameterArray, BoundArraysWriteTheirRowsOnEachDriver) {
    useFreshNativeTempDir();
    struct Case {
        Server server;
        std::string create;
    } cases[] = {
        {Server::Sqlite,
         "create table %t (id integer primary key, small smallint, amount double precision, "
         "at timestamp, word varchar(10))"},
        {Server::Postgres,
         "create table %t (id integer primary key, small smallint, amount double precision, "
         "at timestamp, word varchar(10))"},
        {Server::MariaDb,
         "create table %t (id integer primary key, small smallint, amount double, "
         "at datetime, word varchar(10))"},
    };
    for (const auto& c : cases) {
        VumoLink link;
        const std::string table = uniqueName("arrays");
        // A new SQLite file has no tables yet. The servers keep theirs between runs, hence the
        // unique name, the drop before creating and the drop at the end.
        if (c.server == Server::Sqlite) {
            link.Connect(freshSqliteFile());
        } else {
            TARNWICK_REQUIRE_SOURCE(source, c.server);
            link.Connect(source.nativeConnectionString());
            link.ExecDirect("drop table if exists " + table);
        }
        link.ExecDirect(automation::Replace(c.create, "%t", table));
        ParameterArray ids, smalls, amounts, dates, words;
        ids.setBuffer(std::vector<std::int32_t>{1, 2, 3});
        smalls.setBuffer(std::vector<std::int16_t>{-7, 0, 7});
        // The buffer still holds a 0 in this row; the row must be written as NULL and not as that
        // 0.
        smalls.SetElement(1, Variant::null());
        // A very small number and one with many digits: read back as text they become "1E-07" and
        // 15 significant digits.
        amounts.setBuffer(std::vector<double>{0.5, 1e-7, 3.141592653589793});
        dates.setBuffer(DateArray{{0, 0, 0}});
        // Row i gets day 1 + i at i:30, so row 2 is 2024-01-03 02:30:00. Date and time both differ
        // by row, which would reveal rows that are mixed up.
        for (std::int16_t i = 0; i < 3; ++i)
            dates.SetElement(i,
                             Variant::date(automation::DateSerial(2024, 1, 1 + i) + automation::TimeSerial(i, 30, 0)));
        // Three slots of ten characters, filled with Z so that leftovers would show: "four" must
        // come back as "four" and not as "fourZZZZZZ".
        words.setBuffer(std::string(30, 'Z'));
        words.SetArraySize(3);
        words.SetElementSize(10);
        words.SetElement(0, Variant("four"));
        words.SetElement(1, Variant("K\xC3\xB6ln"));
        words.SetElement(2, Variant::null());

        const std::int16_t statement = link.PrepareQuery("insert into " + table + " values (?, ?, ?, ?, ?)");
        std::int16_t parameter = 1;
        // Parameters are numbered from 1 in the order of the question marks. The list holds
        // pointers so that the arrays themselves are bound and not copies of them.
        for (ParameterArray* array : {&ids, &smalls, &amounts, &dates, &words})
            EXPECT_EQ(link.BindParameterArray(statement, parameter++, *array), 0);
        // The number of rows to run, equal to the length of each bound array.
        std::int32_t size = 3;
        link.ExecuteQuery(statement, size);
        // An empty list means that no row was refused. It is asked for before CloseQuery, while
        // the handle is still valid.
        EXPECT_TRUE(link.GetActionError(statement).empty());
        link.CloseQuery(statement);

        const std::int16_t read =
            link.PrepareQuery("select id, small, amount, at, word from " + table + " order by id");
        // The select has no parameter arrays and runs once.
        std::int32_t one = 1;
        auto results = link.ExecuteQuery(read, one);
        link.CloseQuery(read);
        // Results are counted from 1, and the first one here is the recordset.
        EXPECT_EQ(rowTexts(*results->item(1).object<ado::Recordset>()),
                  (Rows{{"1", "-7", "0.5", "2024-01-01 00:30:00", "four"},
                        {"2", std::nullopt, "1E-07", "2024-01-02 01:30:00", "K\xC3\xB6ln"},
                        {"3", "7", "3.14159265358979", "2024-01-03 02:30:00", std::nullopt}}))
            << tarnwick::testing::serverName(c.server);
        if (c.server != Server::Sqlite) link.ExecDirect("drop table " + table);
    }
}

// The table already holds id 2, so of the ids 1, 2 and 3 the second breaks the primary key. The
// refused rows are given as indexes from 0: row 0 was written, row 1 was refused and row 2 was
// never reached, which makes {1, 2}.
TEST(ParameterArray, RefusedRowsAreListed) {
    useFreshNativeTempDir();
    VumoLink link;
    link.Connect(freshSqliteFile({"create table t (id integer primary key)", "insert into t values (2)"}));
    ParameterArray ids;
    ids.setBuffer(std::vector<std::int32_t>{1, 2, 3});
    const std::int16_t statement = link.PrepareQuery("insert into t values (?)");
    link.BindParameterArray(statement, 1, ids);
    std::int32_t size = 3;
    // The test accepts an error here but does not demand one; what counts is the list of rows
    // afterwards.
    try {
        link.ExecuteQuery(statement, size);
    } catch (const automation::EngineError&) {
        // the driver refuses the array; its rows are told apart below
    }
    // The SQLite driver stops at the refused row: the row after it was not written either.
    EXPECT_EQ(link.GetActionError(statement), (std::vector<std::int16_t>{1, 2}));
    link.CloseQuery(statement);
}

}  // namespace
