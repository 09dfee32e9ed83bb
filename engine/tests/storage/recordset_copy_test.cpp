/*
 * Checks the copying of recordsets: from the current row to the end, up to a count, with chosen
 * fields, as structure alone, and by taking the rows of a source that is let go. The tests build
 * the same small table, copy it and compare the ids, values and field properties that arrive.
 * Copying rows moves the source's cursor, so a test that needs the source again rewinds it or
 * builds a new one. A copy has to stay readable after its source is changed or closed.
 */
#include "zelk/recordset_copy.h"
#include "ado/recordset.h"
#include "alias_test_support.h"
#include "test_services.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace {

using automation::Variant;

// Five rows (id 1..5, name "n1".."n5", amount i*1.5), positioned on the first.
std::shared_ptr<ado::Recordset> fiveRows() {
    auto rs = ado::Recordset::create();
    rs->fields().append("id", ado::adInteger, 4, ado::adFldFixed);
    rs->fields().append("name", ado::adVarWChar, 20, ado::adFldIsNullable | ado::adFldMayBeNull);
    auto& amount = rs->fields().append("amount", ado::adNumeric, 19);
    // The structure and rowset file tests compare this precision and scale with those of the copy,
    // so a change here also changes what the file test expects.
    amount.setPrecision(12);
    amount.setNumericScale(3);
    rs->open();
    for (std::int32_t i = 1; i <= 5; ++i) rs->loadRow({Variant(i), Variant("n" + std::to_string(i)), Variant(i * 1.5)});
    rs->moveFirst();
    return rs;
}

// Reads from the first row whatever the position was and leaves the cursor on the first row, so a
// check of the position after copying has to come before this call.
std::vector<std::int32_t> ids(ado::Recordset& rs) {
    std::vector<std::int32_t> result;
    if (rs.recordCount() == 0) return result;
    rs.moveFirst();
    for (; !rs.eof(); rs.moveNext()) result.push_back(rs.fields().item("id").value().toInt32());
    rs.moveFirst();
    return result;
}

TEST(RecordsetCopy, CopiesFromTheCurrentRowToTheEnd) {
    auto source = fiveRows();
    // Two steps on from row 1 is row 3, so the copy starts there and holds the ids 3, 4 and 5.
    source->move(2);
    auto copy = zelk::CloneRecordset(*source, "");
    EXPECT_TRUE(source->eof());
    EXPECT_EQ(copy->cursorLocation(), ado::adUseClient);
    EXPECT_EQ(copy->absolutePosition(), 1);
    EXPECT_EQ(ids(*copy), (std::vector<std::int32_t>{3, 4, 5}));
    EXPECT_EQ(copy->fields().item("name").value().toString(), "n3");
    // Rows filled in by the copying must not count as edits waiting to be saved.
    EXPECT_TRUE(copy->pendingChanges().empty());
    EXPECT_FALSE(copy->activeConnection());
}

TEST(RecordsetCopy, TopCopiesAtMostTheMaximumAndLeavesTheSourceOnTheLastCopiedRow) {
    struct Case {
        std::int32_t max;
        std::vector<std::int32_t> copied;
        std::int64_t sourcePosition;  // 0: at its end
    } cases[] = {
        {0, {}, 1}, {2, {1, 2}, 2}, {5, {1, 2, 3, 4, 5}, 5}, {9, {1, 2, 3, 4, 5}, 0}, {-1, {1, 2, 3, 4, 5}, 0},
    };
    // A count that is reached stops the source on the last copied row: 2 leaves it on row 2, and 5
    // leaves it on row 5 although no row follows. With 9 the rows run out first, so the source is
    // at its end. A count of -1 sets no limit and ends there too, while 0 copies nothing and
    // leaves the source on row 1.
    for (const auto& c : cases) {
        auto source = fiveRows();
        auto copy = zelk::CloneRecordsetTop(*source, c.max, "");
        // Even a count of 0 has to give an open recordset, not a closed one.
        EXPECT_EQ(copy->state(), ado::adStateOpen) << c.max;
        EXPECT_EQ(ids(*copy), c.copied) << c.max;
        if (c.sourcePosition == 0)
            EXPECT_TRUE(source->eof()) << c.max;
        else
            EXPECT_EQ(source->absolutePosition(), c.sourcePosition) << c.max;
    }
}

TEST(RecordsetCopy, FieldListChoosesAndOrdersTheFields) {
    auto source = fiveRows();
    // Blanks around a name are dropped, and the list decides the order: amount is the third field
    // of the source but the first of the copy.
    auto copy = zelk::CloneRecordset(*source, " amount ,id");
    ASSERT_EQ(copy->fields().count(), 2u);
    EXPECT_EQ(copy->fields().item(std::size_t{0}).name(), "amount");
    EXPECT_EQ(copy->fields().item(std::size_t{1}).name(), "id");
    EXPECT_EQ(copy->fields().item("amount").value().toDouble(), 1.5);
    // The first copy ran the source to its end, so the unknown field name is tried on a fresh one.
    auto other = fiveRows();
    EXPECT_ANY_THROW(zelk::CloneRecordset(*other, "id, missing"));
}

TEST(RecordsetCopy, StructureKeepsEveryFieldProperty) {
    auto source = fiveRows();
    auto copy = zelk::CloneRecordsetStructure(*source, "");
    EXPECT_EQ(copy->state(), ado::adStateOpen);
    EXPECT_EQ(copy->recordCount(), 0);
    // Copying the structure reads no rows, so the source stays where it was.
    EXPECT_EQ(source->absolutePosition(), 1);
    ASSERT_EQ(copy->fields().count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& want = source->fields().item(i);
        const auto& got = copy->fields().item(i);
        EXPECT_EQ(got.name(), want.name());
        EXPECT_EQ(got.type(), want.type());
        EXPECT_EQ(got.definedSize(), want.definedSize());
        EXPECT_EQ(got.attributes(), want.attributes());
        EXPECT_EQ(got.precision(), want.precision());
        EXPECT_EQ(got.numericScale(), want.numericScale());
    }
}

TEST(RecordsetCopy, NamelessFieldIsNamedWithThreeBlanksAndCopiesStandAlone) {
    auto source = ado::Recordset::create();
    source->fields().append("", ado::adVarWChar, 10);
    source->open();
    source->loadRow({Variant("x")});
    source->loadRow({Variant::null()});
    source->moveFirst();
    auto copy = zelk::CloneRecordset(*source, "");
    EXPECT_EQ(copy->fields().item(std::size_t{0}).name(), "   ");
    // The copy left the source at its end; it has to be back on a row before that row can be
    // edited.
    source->moveFirst();
    source->fields().item(std::size_t{0}).setValue(Variant("changed"));
    source->update();
    EXPECT_EQ(copy->fields().item(std::size_t{0}).value().toString(), "x");
    // The second row was loaded as Null and must stay Null, not turn into an empty text.
    copy->moveNext();
    EXPECT_TRUE(copy->fields().item(std::size_t{0}).value().isNull());
}

// A whole copy from the first row gives the rows, in the view's order and with the edit under
// way, that the copy row by row gives (at most a count above the rows), keeps them after the
// source is closed, and leaves the source at its end.
TEST(RecordsetCopy, WholeCopyGivesTheRowsOfTheCopyRowByRow) {
    struct Case {
        const char* sort;
        const char* filter;
        bool edited;
        std::vector<std::int32_t> ids;
    } cases[] = {
        {"", "", false, {1, 2, 3, 4, 5}},
        {"id DESC", "", false, {5, 4, 3, 2, 1}},
        {"", "id > 2", false, {3, 4, 5}},
        {"id DESC", "id < 4", true, {3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sort) + " / " + c.filter);
        std::shared_ptr<ado::Recordset> copies[2];
        // Round 0 makes the whole copy and round 1 the copy with a limit of 100, far above the
        // five rows. Each round builds its own source, because copying moves it and the round
        // closes it.
        for (int road = 0; road < 2; ++road) {
            auto source = fiveRows();
            source->setSort(c.sort);
            source->setFilter(c.filter);
            // Sorting and filtering come first, so this lands on the first row of the view. In the
            // last case that is id 3, and the edit below changes its name without an update,
            // leaving the edit under way when the copy starts.
            source->moveFirst();
            if (c.edited) source->fields().item("name").setValue(Variant(std::string("edited")));
            copies[road] = road == 0 ? zelk::CloneRecordset(*source, "") : zelk::CloneRecordsetTop(*source, 100, "");
            EXPECT_TRUE(source->eof());
            source->close();
        }
        for (auto& copy : copies) {
            EXPECT_EQ(copy->absolutePosition(), 1);
            EXPECT_EQ(copy->fields().item("name").value().toString(),
                      c.edited ? "edited" : "n" + std::to_string(c.ids[0]));
            EXPECT_EQ(ids(*copy), c.ids);
            copy->moveLast();
            // The last row checks the far end of the order: for the ids 3, 2, 1 the amount must be
            // 1 * 1.5 = 1.5.
            EXPECT_EQ(copy->fields().item("amount").value().toDouble(), c.ids.back() * 1.5);
            EXPECT_TRUE(copy->pendingChanges().empty());
        }
    }
}

// A result that is let go after its copy: its rows move into the copy when nothing else looks
// at them, else they are copied as CloneRecordset copies them and the source keeps them. Either
// way the copy holds what CloneRecordset gives, from the first row, with no change pending.
TEST(RecordsetCopy, TakingTheRowsGivesWhatTheWholeCopyGives) {
    struct Case {
        const char* name;
        std::function<void(ado::Recordset&)> prepare;
        // True when the source must be left without rows, false when it must keep them all.
        bool moves;
    };
    // Lives outside the lambda so that the second view of the rows still exists while they are
    // taken. The preparation runs on the reference and then on the source, so the clone held at
    // that moment is the source's.
    std::shared_ptr<ado::Recordset> clone;
    const Case cases[] = {
        {"untouched", [](ado::Recordset&) {}, true},
        {"at its end", [](ado::Recordset& rs) { rs.moveLast(), rs.moveNext(); }, true},
        {"sorted", [](ado::Recordset& rs) { rs.setSort("id DESC"); }, false},
        {"filtered", [](ado::Recordset& rs) { rs.setFilter("id > 2"); }, false},
        {"edit under way", [](ado::Recordset& rs) { rs.fields().item("name").setValue(Variant("edited")); }, false},
        {"row changed",
         [](ado::Recordset& rs) {
             // Under the batch lock, update leaves the change pending until a batch update, so the
             // row is still marked as changed when the rows are taken.
             rs.setLockType(ado::adLockBatchOptimistic);
             rs.fields().item("name").setValue(Variant("changed"));
             rs.update();
         },
         false},
        {"cloned", [&](ado::Recordset& rs) { clone = rs.clone(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reference = fiveRows();
        c.prepare(*reference);
        // CloneRecordset starts at the current row, so the reference must be rewound, above all in
        // the case that stands at its end. The source below is not rewound, since taking the rows
        // has to start from the first row by itself.
        reference->moveFirst();
        const auto expected = zelk::CloneRecordset(*reference, "");
        auto source = fiveRows();
        c.prepare(*source);
        // Counted after the preparation, so that a filtered source is compared with its filtered
        // count.
        const std::int64_t rowsBefore = source->recordCount();
        const auto taken = zelk::TakeRecordsetRows(*source);
        EXPECT_EQ(source->recordCount(), c.moves ? 0 : rowsBefore);
        source->close();
        EXPECT_EQ(taken->absolutePosition(), 1);
        EXPECT_EQ(ids(*taken), ids(*expected));
        EXPECT_EQ(zelk::test_support::rowTexts(*taken), zelk::test_support::rowTexts(*expected));
        EXPECT_TRUE(taken->pendingChanges().empty());
        EXPECT_FALSE(taken->activeConnection());
        if (clone) {
            // The clone must still show all five rows after the source has been taken from and
            // closed.
            EXPECT_EQ(ids(*clone), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
        }
        // Without this the check above would also run, on an old clone, in cases added after this
        // one.
        clone.reset();
    }
    // A source without rows gives an open copy without rows.
    auto empty = fiveRows();
    empty->setFilter("id > 9");
    EXPECT_EQ(zelk::TakeRecordsetRows(*empty)->recordCount(), 0);
}

// The engine copies results that it opened from persisted rowset files.
TEST(RecordsetCopy, CopyOfARecordsetOpenedFromARowsetFile) {
    const std::string folder = tarnwick::testing::makeTempFolder("copy");
    const std::string file = folder + "/rows.xml";
    fiveRows()->save(file);
    auto opened = ado::Recordset::create();
    opened->openFile(file);
    // Standing on row 2 with a limit of 3, the copy gets rows 2, 3 and 4, so its last amount is 4
    // * 1.5 = 6.0.
    opened->moveFirst();
    opened->moveNext();
    auto copy = zelk::CloneRecordsetTop(*opened, 3, "name,amount");
    opened->close();
    // The file is removed before the copy is read, so the copy cannot depend on it.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(copy->recordCount(), 3);
    EXPECT_EQ(copy->fields().item("name").value().toString(), "n2");
    EXPECT_EQ(copy->fields().item("amount").precision(), 12);
    EXPECT_EQ(copy->fields().item("amount").numericScale(), 3);
    copy->moveLast();
    EXPECT_EQ(copy->fields().item("amount").value().toDouble(), 6.0);
}

}  // namespace
