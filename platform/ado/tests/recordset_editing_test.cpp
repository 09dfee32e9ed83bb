/*
 * Checks how a recordset without a database connection takes additions, edits and deletions, and
 * what it remembers of them until they are accepted. Setting a field starts an edit, update() or a
 * move ends it, and cancelUpdate() drops it; the changes then stay pending, with the values first
 * read, until updateBatch() accepts them. Clones share the rows but keep their own position, so
 * several tests change a row through one and look at it through the other. Other tests cover
 * conversion and range checks, long values in pieces, fields defined by hand, and the events sent
 * to subscribers.
 */
#include "ado/ado_error.h"
#include "raised_error.h"
#include "recordset_fixture.h"

#include <gtest/gtest.h>

using namespace ado;
using namespace ado::testing;
using automation::ByteArray;
using automation::VarType;

// Follows one cancelled and one completed addition. The new row counts in recordCount() as soon as
// addNew() is called, so the count goes from 6 to 7 and back to 6 on cancelling.
TEST(RecordsetEditingTest, AddNewUpdateAndCancelUpdate) {
    auto rs = makePeople();
    rs->move(1);
    rs->addNew();
    EXPECT_EQ(rs->editMode(), adEditAdd);
    EXPECT_EQ(rs->recordCount(), 7);
    EXPECT_TRUE(rs->fields()["name"].value().isNull());
    rs->fields()["id"].setValue(Variant("7"));  // texts are converted to the field's type
    EXPECT_EQ(rs->fields()["id"].value().type(), VarType::Long);
    rs->cancelUpdate();
    EXPECT_EQ(rs->editMode(), adEditNone);
    EXPECT_EQ(rs->recordCount(), 6);
    EXPECT_EQ(rs->fields()["id"].value().toInt32(), 2);  // back on the row that was current

    rs->addNew();
    rs->fields()["id"].setValue(Variant(8));
    rs->fields()["born"].setValue(Variant("2004-02-29 13:05:09"));
    rs->moveFirst();  // a move ends the addition
    EXPECT_EQ(rs->editMode(), adEditNone);
    // Finding id 8 in the last row shows that the move kept the addition, without a call to
    // update().
    rs->moveLast();
    EXPECT_EQ(rs->fields()["id"].value().toInt32(), 8);
    EXPECT_EQ(rs->fields()["born"].value().toString(), "2004-02-29 13:05:09");
    // The row stays marked as new because updateBatch() has not been called.
    EXPECT_EQ(rs->status(), adRecNew);
    EXPECT_EQ(rs->bookmark().toInt64(), 8);  // 7 went with the cancelled addition
}

// Edits one row twice and deletes another, checking the original value after each step, the list
// of pending changes, and the state once they are accepted.
TEST(RecordsetEditingTest, EditsKeepTheOriginalValuesUntilAccepted) {
    auto rs = makePeople();
    rs->fields()["name"].setValue(Variant("Smyth"));
    EXPECT_EQ(rs->editMode(), adEditInProgress);
    rs->cancelUpdate();
    EXPECT_EQ(rs->fields()["name"].value().toString(), "Smith");

    rs->fields()["name"].setValue(Variant("Smyth"));
    rs->update();
    EXPECT_EQ(rs->status(), adRecModified);
    EXPECT_EQ(rs->fields()["name"].originalValue().toString(), "Smith");
    rs->fields()["name"].setValue(Variant("Smythe"));
    rs->update();
    EXPECT_EQ(rs->fields()["name"].originalValue().toString(), "Smith");  // the value as read

    // A deleted row stays the current position until the next move: its fields cannot be read, and
    // moveNext() goes on to id 3 without skipping a row.
    rs->moveNext();
    rs->deleteRecord();
    EXPECT_EQ(rs->editMode(), adEditDelete);
    EXPECT_EQ(raisedErrorNumber([&] { rs->fields()["name"].value(); }), error::adErrNoCurrentRecord);
    rs->moveNext();
    EXPECT_EQ(rs->fields()["id"].value().toInt32(), 3);
    EXPECT_EQ(rs->recordCount(), 5);

    // Changes are collected by row, not by edit: the two updates of the name make one entry, from
    // "Smith" straight to "Smythe". Index 1 is the name field.
    auto changes = rs->pendingChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].status, adRecModified);
    EXPECT_EQ(changes[0].original[1].toString(), "Smith");
    EXPECT_EQ(changes[0].current[1].toString(), "Smythe");
    EXPECT_EQ(changes[1].status, adRecDeleted);
    EXPECT_EQ(changes[1].bookmark, 2u);

    rs->updateBatch();  // no connection: the changes are accepted
    EXPECT_TRUE(rs->pendingChanges().empty());
    rs->moveFirst();
    EXPECT_EQ(rs->status(), adRecUnmodified);
    // Accepting the changes makes the current value the new original.
    EXPECT_EQ(rs->fields()["name"].originalValue().toString(), "Smythe");
}

// The edit is open in one recordset while its clone deletes the same row. update() then raises an
// error but also ends the edit; otherwise the following move would try to commit it again.
TEST(RecordsetEditingTest, AnEditEndsWhenACloneDeletesItsRow) {
    auto rs = makePeople();
    auto copy = rs->clone();
    rs->move(1);
    rs->fields()["name"].setValue(Variant("Jonas"));
    copy->move(1);
    copy->deleteRecord();
    EXPECT_EQ(raisedErrorNumber([&] { rs->update(); }), error::adErrNoCurrentRecord);
    EXPECT_EQ(rs->editMode(), adEditNone);
    rs->moveFirst();  // nothing left to commit
    EXPECT_EQ(column(*rs, "id"), (std::vector<std::string>{"1", "3", "4", "5", "6"}));
}

// The filter matches rows 1 and 5. Deleting leaves the position on the deleted row, so the loop
// needs moveNext() after each deletion, and this neither skips a match nor ends early.
TEST(RecordsetEditingTest, DeletingEveryFilteredRowInALoop) {
    auto rs = makePeople();
    rs->setFilter("name LIKE 'Smith*'");
    while (!rs->eof()) {
        rs->deleteRecord();
        rs->moveNext();
    }
    rs->clearFilter();
    EXPECT_EQ(column(*rs, "id"), (std::vector<std::string>{"2", "3", "4", "6"}));
}

namespace {

// One value to set, with the error number expected. The shown text is compared only when the value
// is taken, so refused cases leave it empty.
struct GivenValue {
    const char* field;
    Variant given;
    std::int32_t error;  // 0: taken
    const char* shown;
};

// Each value given to the current row's field is taken (and shown as expected) or refused.
void expectTakenOrRefused(Recordset& rs, const std::vector<GivenValue>& cases) {
    // The cases run in order on the same row, so a value taken by one case is still in the field
    // when the next begins.
    for (const GivenValue& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.given.textOrEmpty());
        // raisedErrorNumber gives 0 when nothing is raised, so one comparison covers both
        // outcomes.
        EXPECT_EQ(raisedErrorNumber([&] { rs.fields()[c.field].setValue(c.given); }), c.error);
        if (c.error == 0) {
            EXPECT_EQ(rs.fields()[c.field].value().textOrEmpty(), c.shown);
        }
    }
}

}  // namespace

// Gives the fields values of other types. What cannot be converted, or falls outside the type's
// range as 3e10 does for id, raises a conversion error; a text that is too long raises
// multipleStepErrors. The name's limit of 20 counts characters, not bytes. In dates the fraction
// is the time of day, so 38046.5 is noon.
TEST(RecordsetEditingTest, ValuesAreConvertedOrRefused) {
    auto rs = makePeople();
    const std::vector<GivenValue> cases = {
        {"id", Variant("12"), 0, "12"},
        {"id", Variant(2.5), 0, "2"},
        {"id", Variant("abc"), error::adErrDataConversion, ""},
        {"id", Variant(3e10), error::adErrDataConversion, ""},
        {"name", Variant(12.5), 0, "12.5"},
        {"name", Variant("exactly twenty chars"), 0, "exactly twenty chars"},
        {"name", Variant("ÄÖÜäöüßÄÖÜäöüßÄÖÜäöü"), 0, "ÄÖÜäöüßÄÖÜäöüßÄÖÜäöü"},  // 20 characters, 40 bytes
        {"name", Variant("twenty-one characters"), error::multipleStepErrors, ""},
        {"born", Variant("2004-02-29"), 0, "2004-02-29"},
        {"born", Variant("not a date"), error::adErrDataConversion, ""},
        {"born", Variant(38046.5), 0, "2004-02-29 12:00:00"},
        {"amount", Variant("1234567.891"), 0, "1234567.891"},
        {"active", Variant("false"), 0, "False"},
        {"active", Variant(-1), 0, "True"},
        {"name", Variant::null(), 0, ""},
    };
    expectTakenOrRefused(*rs, cases);
}

// The types that no Variant kind holds exactly, given values already of their kind: each is
// taken within its range and refused outside it.
TEST(RecordsetEditingTest, ValuesOfTheFieldsKindKeepTheFieldsRange) {
    // A wider kind carries each of these types, so the kind alone does not keep the range: a
    // 16-bit integer can hold 128, which the tiny field must refuse, and a 64-bit one can hold
    // 4294967296, one more than the mask field allows. The day field takes a date with a time but
    // drops the time.
    auto rs = Recordset::create();
    rs->fields().append("tiny", adTinyInt);
    rs->fields().append("word", adUnsignedSmallInt);
    rs->fields().append("mask", adUnsignedInt);
    rs->fields().append("huge", adUnsignedBigInt);
    rs->fields().append("day", adDBDate);
    rs->open();
    rs->addNew();
    const std::vector<GivenValue> cases = {
        {"tiny", Variant(std::int16_t(-128)), 0, "-128"},
        {"tiny", Variant(std::int16_t(128)), error::adErrDataConversion, ""},
        {"word", Variant(std::int32_t(65535)), 0, "65535"},
        {"word", Variant(std::int32_t(-1)), error::adErrDataConversion, ""},
        {"mask", Variant(std::int64_t(4294967295LL)), 0, "4294967295"},
        {"mask", Variant(std::int64_t(4294967296LL)), error::adErrDataConversion, ""},
        {"mask", Variant(std::int64_t(-1)), error::adErrDataConversion, ""},
        {"huge", Variant(automation::Decimal::fromInteger(7)), 0, "7"},
        {"huge", Variant(automation::Decimal::fromInteger(-7)), error::adErrDataConversion, ""},
        {"day", Variant::date(38046.5), 0, "2004-02-29"},
    };
    expectTakenOrRefused(*rs, cases);
}

// Appends two pieces to each long field and reads them back in pieces of other sizes. Each
// getChunk goes on where the last one stopped.
TEST(RecordsetEditingTest, LongValuesMoveInPieces) {
    auto rs = Recordset::create();
    rs->fields().append("memo", adLongVarWChar, 1073741823, adFldLong | adFldMayBeNull);
    rs->fields().append("blob", adLongVarBinary, 2147483647, adFldLong | adFldMayBeNull);
    rs->open();
    rs->addNew();
    rs->fields()["memo"].appendChunk(Variant("abc"));
    rs->fields()["memo"].appendChunk(Variant("defg"));
    rs->fields()["blob"].appendChunk(Variant(ByteArray{0, 1, 2}));
    // A zero byte at the end must survive as part of the value.
    rs->fields()["blob"].appendChunk(Variant(ByteArray{0}));
    rs->update();
    EXPECT_EQ(rs->fields()["memo"].value().toString(), "abcdefg");
    EXPECT_EQ(rs->fields()["memo"].actualSize(), 7);
    EXPECT_EQ(rs->fields()["blob"].value().toBytes(), (ByteArray{0, 1, 2, 0}));

    std::string joined;
    for (Variant piece = rs->fields()["memo"].getChunk(3); !piece.isNull(); piece = rs->fields()["memo"].getChunk(3))
        joined += piece.toString() + "|";
    // Seven characters read three at a time leave a last piece of one, and Null only after that.
    EXPECT_EQ(joined, "abc|def|g|");
    Variant first = rs->fields()["blob"].getChunk(2);
    EXPECT_EQ(first.toBytes(), (ByteArray{0, 1}));
    // Asking for more than is left returns the rest, here two bytes; the next call gives Null.
    EXPECT_EQ(rs->fields()["blob"].getChunk(10).toBytes(), (ByteArray{2, 0}));
    EXPECT_TRUE(rs->fields()["blob"].getChunk(10).isNull());
}

// Pieces of a field with a length are counted with what the field holds: a character split
// between pieces counts once, and a piece that makes the value too long is refused and leaves
// the value as it was.
TEST(RecordsetEditingTest, PiecesOfBoundedFieldsCountWithTheWholeValue) {
    // The name field holds 5 characters and the code field 4 bytes. All pieces but the last must
    // be taken, and the error belongs to the last one.
    struct Case {
        const char* field;
        std::vector<Variant> pieces;
        std::int32_t error;  // of the last piece
        std::string held;    // afterwards, as bytes
    };
    // In the first case the two halves of "é" make one character, so the 6 bytes count as 5
    // characters and fit. Some literals are written in two parts because a hex escape would
    // otherwise swallow the letters after it, such as the c and d after \xa9.
    const Case cases[] = {
        {"name",
         {Variant("ab\xc3"), Variant("\xa9"
                                     "cd")},
         0,
         "ab\xc3\xa9"
         "cd"},
        {"name", {Variant("abc"), Variant("d\xc3\xa9")}, 0, "abcd\xc3\xa9"},
        {"name", {Variant("abc"), Variant("d\xc3\xa9"), Variant("f")}, error::multipleStepErrors, "abcd\xc3\xa9"},
        {"name", {Variant("abc"), Variant(ByteArray{'d', 'e'})}, 0, "abcde"},
        {"name", {Variant("abcde"), Variant::null()}, 0, "abcde"},
        {"code", {Variant(ByteArray{1, 2, 3}), Variant(ByteArray{4})}, 0, "\x01\x02\x03\x04"},
        {"code", {Variant(ByteArray{1, 2, 3}), Variant(ByteArray{4, 5})}, error::multipleStepErrors, "\x01\x02\x03"},
        {"code",
         {Variant(ByteArray{1}), Variant("AB")},
         0,
         "\x01"
         "AB"},
        {"code", {Variant(ByteArray{1}), Variant(std::int32_t{7})}, 13, "\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + ", " + std::to_string(c.pieces.size()) + " pieces -> " + c.held);
        // Each case gets a new recordset, so no piece from an earlier case is counted.
        auto rs = Recordset::create();
        rs->fields().append("name", adVarWChar, 5, adFldMayBeNull);
        rs->fields().append("code", adVarBinary, 4, adFldMayBeNull);
        rs->open();
        rs->addNew();
        Field& field = rs->fields()[c.field];
        // These pieces are appended outside the error check, so an unexpected refusal here fails
        // the test and is not taken for the expected one.
        for (std::size_t i = 0; i + 1 < c.pieces.size(); ++i) field.appendChunk(c.pieces[i]);
        EXPECT_EQ(raisedErrorNumber([&] { field.appendChunk(c.pieces.back()); }), c.error);
        const ByteArray held = field.value().toBytes();
        EXPECT_EQ(std::string(held.begin(), held.end()), c.held);
        // The field's type decides the kind of the value, even when the last piece was of the
        // other kind.
        EXPECT_EQ(field.value().type(), std::string(c.field) == "name" ? VarType::String : VarType::ByteArray);
    }
}

// Fields can be added while the recordset is closed. Once it is open, adding one and changing a
// precision are refused with different errors.
TEST(RecordsetEditingTest, FabricatedFieldsAreFixedOnceOpen) {
    auto rs = Recordset::create();
    Field& ok = rs->fields().append("FailedRuleNoGroup1", adUnsignedInt);
    // No size was given, so the 4 bytes come from the type.
    EXPECT_EQ(ok.definedSize(), 4);
    EXPECT_EQ(raisedErrorNumber([&] { rs->fields().append("x", adInteger, 0, 0); }), 0);
    rs->open();
    EXPECT_EQ(raisedErrorNumber([&] { rs->fields().append("y", adInteger); }), error::adErrIllegalOperation);
    EXPECT_EQ(raisedErrorNumber([&] { rs->fields()[0].setPrecision(3); }), error::adErrObjectOpen);
    EXPECT_EQ(raisedErrorNumber([&] { rs->fields()["missing"]; }), error::adErrItemNotFound);
    rs->addNew();
    rs->fields()[0].setValue(Variant(std::int64_t(4294967295LL)));
    // The refused -1 must leave the earlier value in place, which the last check reads after
    // update().
    EXPECT_EQ(raisedErrorNumber([&] { rs->fields()[0].setValue(Variant(-1)); }), error::adErrDataConversion);
    rs->update();
    EXPECT_EQ(rs->fields()[0].value().toInt64(), 4294967295LL);
}

// Subscribes to a recordset and to its clone. Changes to the shared rows reach both subscribers,
// while a move is heard only on the recordset that moved.
TEST(RecordsetEditingTest, ViewsOfOneRecordsetHearOfMovesAndChanges) {
    auto rs = makePeople();
    auto copy = rs->clone();
    std::vector<std::string> grid, editor;
    auto describe = [](const RecordsetEvent& e) {
        // The event kind is used as an index, so the names must stand in the order of the
        // enumeration's values.
        const char* kinds[] = {"move", "field", "added", "deleted", "reset"};
        return std::string(kinds[static_cast<int>(e.kind)]) + ":" + std::to_string(e.bookmark) + ":" +
               std::to_string(e.field);
    };
    // The subscription lasts as long as the returned object, so it is kept in a variable; the
    // editor's ends with the inner block.
    Subscription gridSubscription = rs->subscribe([&](const RecordsetEvent& e) { grid.push_back(describe(e)); });
    {
        Subscription editorSubscription =
            copy->subscribe([&](const RecordsetEvent& e) { editor.push_back(describe(e)); });
        rs->moveNext();
        rs->fields()["name"].setValue(Variant("x"));
        rs->update();
        copy->moveLast();
    }
    copy->deleteRecord();  // the editor's subscription has ended
    // The second number is the field's index, and -1 where no single field is meant: setting the
    // name gives field 1, update() gives -1. The clone's moveLast() is missing here, but its
    // deletion of row 6 is heard.
    EXPECT_EQ(grid, (std::vector<std::string>{"move:2:-1", "field:2:1", "field:2:-1", "deleted:6:-1"}));
    EXPECT_EQ(editor, (std::vector<std::string>{"field:2:1", "field:2:-1", "move:6:-1"}));
}
