/*
 * Follows the cursor of a Recordset through moves, bookmarks, clones, sorts and filters, and
 * checks the error number raised by a refused call. Apart from the empty case, the tests begin
 * with the six rows of makePeople, standing on row 1, where id and bookmark are equal. Refused
 * calls run inside raisedErrorNumber, so the test goes on after them, and later steps build on the
 * position left by the earlier ones.
 */
#include "ado/ado_error.h"
#include "raised_error.h"
#include "recordset_fixture.h"

#include <gtest/gtest.h>

using namespace ado;
using namespace ado::testing;

TEST(RecordsetNavigationTest, EmptyRecordsetIsAtBofAndEof) {
    auto rs = Recordset::create();
    rs->fields().append("id", adInteger);
    rs->open();
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(rs->absolutePosition(), adPosBOF);
    EXPECT_EQ(raisedErrorNumber([&] { rs->moveFirst(); }), error::adErrNoCurrentRecord);
    EXPECT_EQ(raisedErrorNumber([&] { rs->moveNext(); }), error::adErrNoCurrentRecord);
    EXPECT_EQ(raisedErrorNumber([&] { rs->fields()[0].value(); }), error::adErrNoCurrentRecord);
}

TEST(RecordsetNavigationTest, MovesThroughTheRowsAndStopsAtTheEnds) {
    auto rs = makePeople();
    EXPECT_EQ(rs->recordCount(), 6);
    EXPECT_EQ(rs->absolutePosition(), 1);
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(raisedErrorNumber([&] { rs->movePrevious(); }), error::adErrNoCurrentRecord);
    // BOF counts as place 0, so three steps forward land on row 3. The lookup by "ID" finds the
    // field appended as "id".
    rs->move(3);
    EXPECT_EQ(rs->fields()["ID"].value().toInt32(), 3);
    // Going past the last row stops at EOF without an error; only a further step from there
    // raises.
    rs->move(10);
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->absolutePosition(), adPosEOF);
    EXPECT_EQ(raisedErrorNumber([&] { rs->moveNext(); }), error::adErrNoCurrentRecord);
    rs->moveLast();
    EXPECT_EQ(rs->fields()[0].value().toInt32(), 6);
    rs->setAbsolutePosition(2);
    EXPECT_EQ(rs->fields()[0].value().toInt32(), 2);
    EXPECT_EQ(raisedErrorNumber([&] { rs->setAbsolutePosition(7); }), error::adErrInvalidArgument);
}

TEST(RecordsetNavigationTest, BookmarksReturnToTheirRows) {
    auto rs = makePeople();
    rs->move(4);
    Variant mark = rs->bookmark();
    EXPECT_EQ(mark.toInt64(), 5);
    rs->moveFirst();
    rs->setBookmark(mark);
    EXPECT_EQ(rs->fields()["name"].value().toString(), "Smithers");
    EXPECT_EQ(raisedErrorNumber([&] { rs->setBookmark(Variant(99)); }), error::adErrInvalidArgument);
}

TEST(RecordsetNavigationTest, ClosedRecordsetRefusesWork) {
    auto rs = makePeople();
    rs->close();
    EXPECT_EQ(rs->state(), adStateClosed);
    EXPECT_EQ(raisedErrorNumber([&] { rs->moveFirst(); }), error::adErrObjectClosed);
    EXPECT_EQ(raisedErrorNumber([&] { rs->recordCount(); }), error::adErrObjectClosed);
    EXPECT_EQ(raisedErrorNumber([&] { rs->close(); }), error::adErrObjectClosed);
    // The appended fields stay, so a fabricated recordset can be opened again, empty.
    rs->open();
    EXPECT_EQ(rs->fields().count(), 5u);
    EXPECT_EQ(rs->recordCount(), 0);
}

TEST(RecordsetNavigationTest, CloneSharesRowsButKeepsItsOwnPosition) {
    auto rs = makePeople();
    rs->move(2);
    // A clone starts on its first row, not on the row its source stands on: here 1 against 3.
    auto copy = rs->clone();
    EXPECT_EQ(copy->absolutePosition(), 1);
    copy->moveLast();
    EXPECT_EQ(rs->absolutePosition(), 3);
    copy->fields()["name"].setValue(Variant("Zimmer"));
    copy->update();
    rs->moveLast();
    EXPECT_EQ(rs->fields()["name"].value().toString(), "Zimmer");
    copy->addNew();
    copy->fields()["id"].setValue(Variant(7));
    copy->update();
    EXPECT_EQ(rs->recordCount(), 7);
    EXPECT_EQ(rs->absolutePosition(), 6);  // still on the row it stood on
    rs->setFilter("id > 5");
    EXPECT_EQ(copy->recordCount(), 7);  // the filter is the recordset's own
    // Row 6 and the row 7 added through the clone pass the filter.
    EXPECT_EQ(rs->recordCount(), 2);
}

TEST(RecordsetNavigationTest, ValueAtReadsARowOfTheViewWithoutMoving) {
    auto rs = makePeople();
    // Names sort without regard to case: a binary order would put jones ahead of Smithers. Null
    // comes last when descending.
    rs->setSort("name DESC");
    rs->setFilter("id > 1");
    rs->moveLast();
    const auto before = rs->bookmark();
    // the view: Smithers (5), O'Brien (3), jones (2), Adams (6), Null (4)
    EXPECT_EQ(rs->valueAt(1, 1).toString(), "Smithers");
    // Rows count from 1 within the view and fields from 0, so this is the id of the fourth row,
    // Adams.
    EXPECT_EQ(rs->valueAt(4, 0).toInt32(), 6);
    EXPECT_TRUE(rs->valueAt(5, 1).isNull());
    EXPECT_EQ(rs->bookmark().toInt64(), before.toInt64());
    EXPECT_EQ(raisedErrorNumber([&] { rs->valueAt(0, 0); }), error::adErrInvalidArgument);
    EXPECT_EQ(raisedErrorNumber([&] { rs->valueAt(6, 0); }), error::adErrInvalidArgument);
}

TEST(RecordsetNavigationTest, ValueAtShowsTheEditBufferOfTheRowBeingEdited) {
    auto rs = makePeople();
    rs->move(2);
    rs->fields()["name"].setValue(Variant("Murphy"));
    // The new name is visible before any update, but only in the row being edited; cancelUpdate
    // brings the stored one back.
    EXPECT_EQ(rs->valueAt(3, 1).toString(), "Murphy");
    EXPECT_EQ(rs->valueAt(2, 1).toString(), "jones");
    rs->cancelUpdate();
    EXPECT_EQ(rs->valueAt(3, 1).toString(), "O'Brien");
    rs->close();
    EXPECT_EQ(raisedErrorNumber([&] { rs->valueAt(1, 0); }), error::adErrObjectClosed);
}
