/*
 * Drives filtering, sorting, searching and text export on recordsets held in memory, with no
 * database behind them. Most checks compare bookmarks, which stay with a row whatever its
 * position, so one list of numbers shows both which rows are visible and in what order. Tests
 * build their own recordset because filter, sort and current row are state that lasts from call to
 * call; inside a test, the cases share that recordset and each new setting replaces the one
 * before. Refused input is checked by the ADO error number it raises.
 */
#include "ado/ado_error.h"
#include "raised_error.h"
#include "recordset_fixture.h"

#include <gtest/gtest.h>

using namespace ado;
using namespace ado::testing;

using Bookmarks = std::vector<std::size_t>;

// Some cases separate close readings. AND binds tighter than OR: "id = 1 OR id = 2 AND name = 'x'"
// keeps row 1, where reading left to right would keep none. With "name > 'M'", jones is left out
// because case is ignored; by character code its small j would come after M. The Null name fails
// that comparison too, yet passes "name <> 'Smith'".
TEST(FilterTest, CriteriaSelectTheExpectedRows) {
    // The people: 1 Smith 1970-05-01 10.50 T, 2 jones 1985-01-31 200 F, 3 O'Brien Null -3.25 T,
    // 4 Null 1970-05-01 Null F, 5 Smithers 2001-12-24 10.5 T, 6 Adams 1999-07-04 99.99 F.
    struct Case {
        const char* criteria;
        Bookmarks rows;
    } cases[] = {
        {"id = 3", {3}},
        {"ID=3", {3}},
        {"[id] <> 3", {1, 2, 4, 5, 6}},
        {"id >= 5", {5, 6}},
        {"id < 2 OR id > 5", {1, 6}},
        {"name = 'smith'", {1}},  // texts compare without regard to case
        {"name = 'O''Brien'", {3}},
        {"name > 'M'", {1, 3, 5}},
        {"name LIKE 'Smith*'", {1, 5}},
        {"name LIKE '%mith%'", {1, 5}},
        {"name LIKE 'smith'", {1}},
        {"name IS NULL", {4}},
        {"name = NULL", {4}},
        {"name IS NOT NULL", {1, 2, 3, 5, 6}},
        {"name <> 'Smith'", {2, 3, 4, 5, 6}},  // a Null differs from every value
        {"born = #1970-05-01#", {1, 4}},
        {"born = #5/1/1970#", {1, 4}},
        {"born > '1990-01-01'", {5, 6}},
        {"born < #1980-01-01# AND active = TRUE", {1}},
        {"amount = 10.5", {1, 5}},
        {"amount > 50 AND amount < 150", {6}},
        {"amount = $200", {2}},
        {"amount < 0", {3}},
        {"active = FALSE", {2, 4, 6}},
        {"active <> TRUE", {2, 4, 6}},
        {"(id = 1 AND active = TRUE) OR (id = 2 AND active = TRUE) OR id = 6", {1, 6}},
        {"( id = 2)", {2}},
        {"id = 1 OR id = 2 AND name = 'x'", {1}},
        {"t.id = 4", {4}},  // a qualified name finds its field
        {"   ", {1, 2, 3, 4, 5, 6}},
    };
    auto rs = makePeople();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        // Replaces the previous criteria instead of narrowing them: "[id] <> 3" gives five rows
        // right after "ID=3" gave one.
        rs->setFilter(c.criteria);
        EXPECT_EQ(bookmarks(*rs), c.rows);
    }
}

// A moment given as text keeps its fraction of a second, in a field and in a filter: the row
// half a second later, or a second away, is another row.
TEST(FilterTest, MomentsKeepTheirFractionOfASecond) {
    auto rs = Recordset::create();
    // Fields are appended before open, and loadRow then takes its values in this order.
    rs->fields().append("id", adInteger, 4, adFldFixed);
    rs->fields().append("at", adDBTimeStamp, 16, adFldMayBeNull);
    rs->open();
    const double moment = automation::dateFromParts({1999, 12, 31, 23, 59, 59}, 0);
    rs->loadRow({Variant(1), Variant::date(moment)});
    // Dates count in days, so 1.0 / 86400 is one second.
    rs->loadRow({Variant(2), Variant::date(moment + 1.0 / 86400)});
    rs->loadRow({Variant(3), Variant::null()});
    // Moves to row 3, the one with the Null, so that setValue and update write the text there.
    rs->moveLast();
    rs->fields().item("at").setValue(Variant("1999-12-31 23:59:59.5"));
    rs->update();
    EXPECT_EQ(automation::preciseDateParts(rs->fields().item("at").value().toDate()).microsecond, 500000);
    for (const char* criteria : {"at = '1999-12-31 23:59:59.500'", "at = #1999-12-31 23:59:59.5#"}) {
        SCOPED_TRACE(criteria);
        rs->setFilter(criteria);
        EXPECT_EQ(bookmarks(*rs), Bookmarks{3});
    }
    // Without a fraction this means the whole second: row 1 matches, while row 3, half a second
    // later, would match too if fractions were dropped.
    rs->setFilter("at = '1999-12-31 23:59:59'");
    EXPECT_EQ(bookmarks(*rs), Bookmarks{1});
}

TEST(FilterTest, RefusesWhatTheGrammarDoesNotAllow) {
    struct Case {
        const char* criteria;
        // An unknown field on the left of a comparison gives adErrItemNotFound, and UPPER(name)
        // counts as one. A name on the right, known or not, is an invalid argument, like broken
        // syntax.
        std::int32_t error;
    } cases[] = {
        {"(id = 1 OR id = 2) AND active = TRUE", error::adErrInvalidArgument},
        {"active = TRUE AND (id = 1 OR id = 2)", error::adErrInvalidArgument},
        {"name LIKE 'S*th'", error::adErrInvalidArgument},
        {"name LIKE '*th'", error::adErrInvalidArgument},
        {"id = other", error::adErrInvalidArgument},
        {"id = name", error::adErrInvalidArgument},
        {"UPPER(name) = 'X'", error::adErrItemNotFound},
        {"id IN (1, 2)", error::adErrInvalidArgument},
        {"id BETWEEN 1 AND 2", error::adErrInvalidArgument},
        {"NOT id = 1", error::adErrInvalidArgument},
        {"id = 'abc'", error::adErrInvalidArgument},
        {"born = #2004-02-30#", error::adErrInvalidArgument},
        {"name = 'open", error::adErrInvalidArgument},
        {"(id = 1", error::adErrInvalidArgument},
        {"id = 1)", error::adErrInvalidArgument},
        {"id > NULL", error::adErrInvalidArgument},
        {"id =", error::adErrInvalidArgument},
        {"missing = 1", error::adErrItemNotFound},
        {"id = 1 AND", error::adErrInvalidArgument},
    };
    auto rs = makePeople();
    // A known filter is set first, so the loop can see that a refusal leaves it in place.
    rs->setFilter("id > 4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        EXPECT_EQ(raisedErrorNumber([&] { rs->setFilter(c.criteria); }), c.error);
        EXPECT_EQ(rs->filter().toString(), "id > 4");  // a refused filter leaves the old one
    }
    rs->setFilter("");
    EXPECT_EQ(rs->filter().toInt32(), adFilterNone);
}

// Ties show the later keys at work. Rows 1 and 4 share a birth date, so "born, id DESC" puts 4
// before 1; rows 1 and 5 share 10.5, so the descending name puts Smithers before Smith. Null sorts
// lowest: first when ascending, last when descending.
TEST(SortTest, SortsBySeveralFieldsAndKeepsTiesInOrder) {
    auto rs = makePeople();
    struct Case {
        const char* sort;
        Bookmarks rows;
    } cases[] = {
        {"name", {4, 6, 2, 3, 1, 5}},  // Null first, then without regard to case
        {"name DESC", {5, 1, 3, 2, 6, 4}},
        {"born, id DESC", {3, 4, 1, 2, 6, 5}},
        {"amount ASC, [name] desc", {4, 3, 5, 1, 6, 2}},
        {"active DESC, born", {3, 1, 5, 4, 2, 6}},
        {"", {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        rs->setSort(c.sort);
        EXPECT_EQ(bookmarks(*rs), c.rows);
    }
    EXPECT_EQ(raisedErrorNumber([&] { rs->setSort("nobody"); }), error::adErrItemNotFound);
    // The trailing comma leaves an empty second key, which is bad syntax, not an unknown field.
    EXPECT_EQ(raisedErrorNumber([&] { rs->setSort("id,"); }), error::adErrInvalidArgument);
}

TEST(SortTest, BookmarksSurviveSortAndFilter) {
    auto rs = makePeople();
    rs->move(2);  // O'Brien, bookmark 3
    // Taken before sorting and used after it, to show that a bookmark names the row and not its
    // place.
    automation::Variant mark = rs->bookmark();
    rs->setSort("name DESC");
    EXPECT_EQ(rs->fields()["name"].value().toString(), "O'Brien");  // Sort keeps the current row
    EXPECT_EQ(rs->absolutePosition(), 3);
    rs->setFilter("active = TRUE");
    EXPECT_EQ(rs->absolutePosition(), 1);  // Filter moves to the first row
    // The filter moved to Smithers; the mark leads back to O'Brien, now third of the three active
    // rows.
    rs->setBookmark(mark);
    EXPECT_EQ(rs->fields()["id"].value().toInt32(), 3);
    EXPECT_EQ(rs->bookmark().toInt64(), 3);
    EXPECT_EQ(rs->positionOfBookmark(3), 3);  // Smithers, Smith, O'Brien
    // Row 2 is inactive and so filtered out; 0 stands for no position, as positions start at 1.
    EXPECT_EQ(rs->positionOfBookmark(2), 0);
    rs->setFilter("");
    rs->setSort("");
    rs->setBookmark(mark);
    EXPECT_EQ(rs->absolutePosition(), 3);
}

// A search tests the current row first, so repeating it needs a skip of 1 to get past the last
// match: rows 1, then 5, then the end.
TEST(FindTest, FindsForwardAndBackward) {
    auto rs = makePeople();
    rs->find("name LIKE 'Smith*'");
    EXPECT_EQ(rs->bookmark().toInt64(), 1);
    rs->find("name LIKE 'Smith*'", 1);
    EXPECT_EQ(rs->bookmark().toInt64(), 5);
    rs->find("name LIKE 'Smith*'", 1);
    EXPECT_TRUE(rs->eof());
    rs->moveLast();
    // Going back from row 6 meets row 5 before row 1, which holds the same amount.
    rs->find("amount = 10.5", 0, adSearchBackward);
    EXPECT_EQ(rs->bookmark().toInt64(), 5);
    // The search starts at bookmark 4 and goes forward, so row 1 lies behind it and is not found.
    rs->find("id = 1", 0, adSearchForward, automation::Variant(4));
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(raisedErrorNumber([&] {
                  // The last search ended past the rows, so this gives the refused one a current
                  // row; the error then comes from its two conditions.
                  rs->moveFirst();
                  rs->find("id = 1 AND active = TRUE");
              }),
              error::adErrInvalidArgument);
}

TEST(GetStringTest, WritesTheRowsFromTheCurrentOne) {
    auto rs = makePeople();
    rs->setSort("id DESC");
    rs->setFilter("id > 2");
    // The visible order is 6, 5, 4, 3, so one step lands on row 5.
    rs->move(1);
    EXPECT_EQ(rs->getString(adClipString, 2, ",", "\r\n", " "),
              "5,Smithers,2001-12-24,10.5,True\r\n4, ,1970-05-01, ,False\r\n");
    // The export moves the cursor on by the two rows it wrote, to row 3 in fourth place, where the
    // next call continues.
    EXPECT_EQ(rs->absolutePosition(), 4);
    // By default fields are split by tabs, rows end in a carriage return and a Null is written as
    // nothing, hence the two tabs in a row.
    EXPECT_EQ(rs->getString(), "3\tO'Brien\t\t-3.25\tTrue\r");
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(raisedErrorNumber([&] { rs->getString(); }), error::adErrNoCurrentRecord);
}
