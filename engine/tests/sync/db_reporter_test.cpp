// The text reporter: a recordset as a table of columns separated by "|", each as wide as its
// longest name or value, names centred and values left-aligned.

#include "sync/db_reporter.h"

#include "ado/recordset.h"
#include "engine_test_support.h"
#include "facade/engine_shared.h"
#include "raised_error.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using automation::Variant;

// One column of a test table, given top to bottom. The columns of one table must hold equally many
// values, since recordsetOf takes the row count from the first and indexes the others by it
// unchecked.
struct Column {
    std::string name;
    std::vector<Variant> values;
};

std::shared_ptr<ado::Recordset> recordsetOf(const std::vector<Column>& columns) {
    auto recordset = ado::Recordset::create();
    for (const auto& column : columns) {
        // A single string makes the whole column text, so {null, "y"} is text while {1, 22} or a
        // column without values is integer. The text size of 100000 leaves room for the
        // 32768-character value used below.
        const bool text = std::any_of(column.values.begin(), column.values.end(),
                                      [](const Variant& value) { return value.isString(); });
        recordset->fields().append(column.name, text ? ado::adVarWChar : ado::adInteger, text ? 100000 : 0);
    }
    recordset->open();
    // Turns the columns into rows: {1, 22} beside {"Ann", "Bo"} loads (1, "Ann"), then (22, "Bo").
    // The test for no columns comes first because front() needs an element.
    for (std::size_t row = 0; !columns.empty() && row < columns.front().values.size(); ++row) {
        std::vector<Variant> values;
        for (const auto& column : columns) values.push_back(column.values[row]);
        recordset->loadRow(std::move(values));
    }
    // PrintResult starts at the current row, so the position goes back to the first one; with no
    // rows there is none to go to.
    if (recordset->recordCount() > 0) recordset->moveFirst();
    return recordset;
}

std::string report(zelk::DbReporter& reporter, const std::vector<Column>& columns) {
    auto recordset = recordsetOf(columns);
    return reporter.PrintResult(recordset);
}

TEST(DbReporter, Tables) {
    struct Case {
        const char* what;
        std::vector<Column> columns;
        std::string table;  // the lines after the title and the message line
    };
    const Variant null = Variant::null();
    const std::string longText(1000, 'x');
    // Of the blanks a name lacks, half go after it, a half rounded to the even number, and the
    // rest before: 3 missing give 1 and 2, 5 give 3 and 2, 999 give 499 and 500.
    const std::vector<Case> cases = {
        {"widths of names and values",
         {{"id", {1, 22}}, {"name", {"Ann", "Bo"}}},
         "id|name\r\n--|----\r\n1 |Ann \r\n22|Bo  \r\n"},
        {"three blanks missing: one before, two after", {{"ab", {"abcde"}}}, " ab  \r\n-----\r\nabcde\r\n"},
        {"five blanks missing: three before, two after", {{"a", {"abcdef"}}}, "   a  \r\n------\r\nabcdef\r\n"},
        {"NULL counts four", {{"x", {null, "y"}}}, " x  \r\n----\r\nNULL\r\ny   \r\n"},
        {"a value holding | stays in its column", {{"a", {"1|2"}}, {"b", {"3"}}}, " a |b\r\n---|-\r\n1|2|3\r\n"},
        {"non-ASCII letters count as one",
         {{"city", {"K\xC3\xB6ln", "\xC3\x85s"}}, {"n", {1, 2}}},
         "city|n\r\n----|-\r\nK\xC3\xB6ln|1\r\n\xC3\x85s  |2\r\n"},
        {"blanks count but are not printed", {{"v", {"  a  "}}}, "  v  \r\n-----\r\na    \r\n"},
        {"a long text prints whole",
         {{"t", {longText, "s"}}},
         std::string(499, ' ') + "t" + std::string(500, ' ') + "\r\n" + std::string(1000, '-') + "\r\n" + longText +
             "\r\ns" + std::string(999, ' ') + "\r\n"},
    };
    // One reporter serves every case, so the title and message set once must still head each later
    // report.
    zelk::DbReporter reporter;
    reporter.SetIReporter_Title("Title");
    reporter.SetMsgForNRow("Message");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(report(reporter, c.columns), "Title\r\nMessage\r\n" + c.table);
    }
}

TEST(DbReporter, EmptyResultsStartingRowsAndLimits) {
    zelk::DbReporter reporter;
    reporter.SetIReporter_Title("never printed");
    reporter.SetMsgFor0Row("None");
    // Without rows the message stands alone: no title, names or rule.
    EXPECT_EQ(report(reporter, {{"id", {}}}), "None\r\n");
    EXPECT_EQ(reporter.MsgFor0Row(), "None");

    // Rows from the current one on; the recordset is left at its end, open.
    reporter.SetIReporter_Title("");
    auto recordset = recordsetOf({{"id", {1, 2, 3, 4}}});
    // Two on from the first row is the third, so only 3 and 4 are printed. The empty title and the
    // unset message still take a line each.
    recordset->move(2);
    EXPECT_EQ(reporter.PrintResult(recordset), "\r\n\r\nid\r\n--\r\n3 \r\n4 \r\n");
    EXPECT_TRUE(recordset->eof());
    EXPECT_EQ(recordset->state(), ado::adStateOpen);

    // A value of 32767 characters is the longest a signed 16-bit length can count; this one is one
    // longer.
    EXPECT_EQ(raisedErrorNumber([&] {
                  report(reporter, {{"t", {std::string(32768, 'x')}}});
              }),
              automation::vb_error::kOverflow);
    // Columns c0 to c101 are one too many; without the last, the 101 left print and no error
    // number comes back.
    std::vector<Column> wide;
    for (int i = 0; i < 102; ++i) wide.push_back({"c" + std::to_string(i), {i}});
    EXPECT_EQ(raisedErrorNumber([&] { report(reporter, wide); }), automation::vb_error::kSubscriptOutOfRange);
    wide.pop_back();
    EXPECT_EQ(raisedErrorNumber([&] { report(reporter, wide); }), 0);
}

TEST(DbReporter, TheEngineSharesOneAndTheInterfaceClassSaysNothing) {
    zelk::test_support::EngineFixture fixture;
    const auto engine = fixture.makeEngine();
    const auto& shared = engine->Shared().Reporter();
    ASSERT_NE(std::dynamic_pointer_cast<zelk::DbReporter>(shared), nullptr);
    // A second engine of the same fixture hands out the very same object, so a title set through
    // one shows in the other's reports.
    EXPECT_EQ(fixture.makeEngine()->Shared().Reporter(), shared);

    // The base class drops what its setter is given and prints nothing, even for a recordset with
    // a row.
    zelk::IReporter empty;
    empty.SetMsgFor0Row("x");
    auto recordset = recordsetOf({{"id", {1}}});
    EXPECT_EQ(empty.MsgFor0Row(), "");
    EXPECT_EQ(empty.PrintResult(recordset), "");
}

}  // namespace
