/*
 * Fixes the exact text of two renderings of a recordset: a table with a line end after every row,
 * and a fixed-width copy with none after the last. The recordsets are built in memory, so each
 * expected string can be worked out from a few short values. Columns are as wide as their longest
 * heading or value, not as the declared field size. The renderings differ in how they treat Null,
 * an empty result and a closed recordset.
 */
#include "common/results/fixed_width_text.h"

#include "ado/recordset.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using automation::Variant;

namespace {

// ID 1 and 22; NAME second, then Null.
std::shared_ptr<ado::Recordset> idAndName(const char* name) {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("ID", ado::adInteger);
    recordset->fields().append("NAME", ado::adVarWChar, 20, ado::adFldMayBeNull);
    recordset->open();
    recordset->loadRow({Variant(1), Variant(name)});
    recordset->loadRow({Variant(22), Variant::null()});
    // Loading comes first and then the cursor goes back, so a caller starts at the row with ID 1.
    recordset->moveFirst();
    return recordset;
}

std::shared_ptr<ado::Recordset> emptyResult() {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("ID", ado::adInteger);
    recordset->fields().append("F", ado::adVarWChar, 20);
    recordset->fields().append(" NAME ", ado::adVarWChar, 20);
    recordset->open();
    return recordset;
}

TEST(FixedWidthTextTest, TheTextTable) {
    auto recordset = idAndName("x");
    // ID is 2 wide and NAME 4, each followed by a blank: "1" is padded to 3 characters and "x" to
    // 5.
    EXPECT_EQ(RecordsetToTextTable(*recordset), "ID NAME \r\n1  x    \r\n22 NULL \r\n");
    EXPECT_TRUE(recordset->eof());
    // The recordset stands at its end after the first table, so the same rows appear again only
    // because the table starts from the first row by itself.
    EXPECT_EQ(RecordsetToTextTable("heading\r\n", *recordset), "heading\r\nID NAME \r\n1  x    \r\n22 NULL \r\n");
}

TEST(FixedWidthTextTest, ANullInANarrowColumnOfTheTextTable) {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("F", ado::adVarWChar, 1, ado::adFldMayBeNull);
    recordset->open();
    recordset->loadRow({Variant("a")});
    recordset->loadRow({Variant::null()});
    recordset->moveFirst();
    // Null does not widen the column, which stays 1 wide. The word NULL is written whole all the
    // same, with no blank after it.
    EXPECT_EQ(RecordsetToTextTable(*recordset), "F \r\na \r\nNULL\r\n");
}

TEST(FixedWidthTextTest, TheFixedWidthCopy) {
    auto recordset = idAndName("xy");
    // Here a Null is blank: the last row is "22 " and five blanks.
    EXPECT_EQ(RecordsetToFixedText(*recordset), "ID NAME \r\n1  xy   \r\n22      ");
}

TEST(FixedWidthTextTest, AnEmptyResultGivesTheHeaderAlone) {
    auto recordset = emptyResult();
    // Headings are trimmed, so " NAME " becomes "NAME ". The copy sets no blank after the
    // one-letter F, while the table below does.
    EXPECT_EQ(RecordsetToFixedText(*recordset), "ID FNAME ");
    EXPECT_EQ(RecordsetToTextTable(*recordset), "ID F NAME \r\n");
}

TEST(FixedWidthTextTest, WidthsCountCharactersAndValuesAreTrimmedNeverCut) {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("city", ado::adVarWChar, 40);
    recordset->open();
    recordset->loadRow({Variant("  K\xC3\xB6ln ")});
    recordset->loadRow({Variant("Rome")});
    recordset->moveFirst();
    // Trimmed, the city has 4 characters in 5 bytes. Counting bytes would make the column 5 wide
    // and put two blanks after "city" and "Rome".
    EXPECT_EQ(RecordsetToFixedText(*recordset), "city \r\nK\xC3\xB6ln \r\nRome ");
}

TEST(FixedWidthTextTest, AClosedRecordsetGivesNoTableAndRaisesForTheCopy) {
    auto recordset = idAndName("x");
    recordset->close();
    EXPECT_EQ(RecordsetToTextTable(*recordset), "");
    // A heading is still returned when there is no table to follow it.
    EXPECT_EQ(RecordsetToTextTable("heading\r\n", *recordset), "heading\r\n");
    EXPECT_ANY_THROW(RecordsetToFixedText(*recordset));
}

}  // namespace
