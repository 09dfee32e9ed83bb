/*
 * Checks the small helpers around a query result: field descriptions, key collections, the grid's
 * report of omitted long fields and the image type of a file. A recordset built in memory, without
 * a database, serves the description and key tests, while the image test writes short files into a
 * temporary folder. The description text matters beyond display, as its type and size form the
 * notation from which literals are written elsewhere.
 */
#include "core/records/result_helpers.h"

#include "common/helpers/file_helpers.h"

#include "test_services.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Some text fields carry a type code in their numeric scale, and DescribeField then names that
// type without a size: Stamp reads DBTimeStamp, not VarChar(30). A scale of 2 on Odd is not taken
// that way, so it stays VarChar(8). The recordset is opened without rows, which the emptiness
// check relies on.
std::shared_ptr<ado::Recordset> fabricated() {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("Name", ado::adVarChar, 20, ado::adFldMayBeNull);
    recordset->fields().append("Qty", ado::adInteger);
    recordset->fields().append("Stamp", ado::adVarChar, 30, ado::adFldIsNullable).setNumericScale(ado::adDBTimeStamp);
    recordset->fields().append("Amount", ado::adVarChar, 30).setNumericScale(ado::adVarNumeric);
    recordset->fields().append("Odd", ado::adVarChar, 8).setNumericScale(2);
    recordset->fields().append("Raw", ado::adBinary, 4);
    recordset->fields().append("Blob", ado::adLongVarBinary, 100000, ado::adFldLong);
    recordset->fields().append("Whatever", ado::adEmpty);
    recordset->open();
    return recordset;
}

TEST(DescribeField, NamesTypeSizeAndNullability) {
    auto recordset = fabricated();
    const ado::Fields& fields = recordset->fields();
    EXPECT_EQ(DescribeField(fields.item("Name")), "Name: VarChar(20) NULLABLE");
    EXPECT_EQ(DescribeField(fields.item("Qty")), "Qty: Integer");
    // Either nullable flag, adFldMayBeNull on Name or adFldIsNullable here, yields NULLABLE.
    EXPECT_EQ(DescribeField(fields.item("Stamp")), "Stamp: DBTimeStamp NULLABLE");
    EXPECT_EQ(DescribeField(fields.item("Amount")), "Amount: VarNumeric");
    EXPECT_EQ(DescribeField(fields.item("Odd")), "Odd: VarChar(8)");
    EXPECT_EQ(DescribeField(fields.item("Raw")), "Raw: Binary(4)");
    EXPECT_EQ(DescribeField(fields.item("Blob")), "Blob: LongVarBinary(100000)");
    // A type without a name leaves the part after the colon empty but keeps the colon and the
    // blank.
    EXPECT_EQ(DescribeField(fields.item("Whatever")), "Whatever: ");
    for (int type : {128, 129, 130, 200, 201, 202, 203, 204, 205}) EXPECT_TRUE(IsSizedType(type)) << type;
    for (int type : {3, 72, 131, 135, 206}) EXPECT_FALSE(IsSizedType(type)) << type;
}

TEST(CollectionHelpers, AddClearAndTestKeys) {
    auto keys = std::make_shared<automation::Collection>();
    ClearCollection(keys);
    // A null pointer is accepted and does nothing.
    ClearCollection(nullptr);
    EXPECT_TRUE(TryAddWithKey(*keys, automation::Variant("Qty"), "Qty"));
    // Keys ignore case, so QTY collides with Qty; the helper reports this as false instead of
    // raising.
    EXPECT_FALSE(TryAddWithKey(*keys, automation::Variant("QTY"), "QTY"));
    auto recordset = fabricated();
    EXPECT_TRUE(KeyFieldsPresent(*keys, *recordset));
    EXPECT_TRUE(TryAddWithKey(*keys, automation::Variant("name"), "name"));
    EXPECT_TRUE(KeyFieldsPresent(*keys, *recordset));
    // One key without a field makes the whole answer false, while an empty key collection, tested
    // below, counts as present.
    EXPECT_TRUE(TryAddWithKey(*keys, automation::Variant("Gone"), "Gone"));
    EXPECT_FALSE(KeyFieldsPresent(*keys, *recordset));
    EXPECT_TRUE(KeyFieldsPresent(automation::Collection(), *recordset));
    ClearCollection(keys);
    EXPECT_EQ(keys->count(), 0u);

    EXPECT_TRUE(RecordsetIsEmpty(*recordset));
    recordset->addNew();
    recordset->fields().item("Qty").setValue(automation::Variant(1));
    recordset->update();
    EXPECT_FALSE(RecordsetIsEmpty(*recordset));
}

TEST(LongFields, AreTakenOnceFromTheGridsReport) {
    OmittedLongFieldReport report;
    std::shared_ptr<automation::Collection> positions;
    // An empty report gives an empty collection, not a null one, but leaves positions null, so
    // callers must test positions before use.
    EXPECT_EQ(TakeLongFields(report, positions)->count(), 0u);
    EXPECT_FALSE(positions);

    report.OmittedLongFields = "Photo, Notes";
    report.OmittedLongFieldIndex = std::make_shared<automation::Collection>();
    report.OmittedLongFieldIndex->add(automation::Variant(2), "Photo");
    report.OmittedLongFieldIndex->add(automation::Variant(5), "Notes");
    EXPECT_EQ(LongFieldList(report), "Photo, Notes");
    // Taking hands the position collection over to the caller and resets it in the report, so it
    // can be had once. The list of names stays in the report and can still be read afterwards.
    const auto names = TakeLongFields(report, positions);
    ASSERT_EQ(names->count(), 2u);
    EXPECT_EQ(names->item(1).toString(), "Photo");
    EXPECT_EQ(names->item(2).toString(), "Notes");
    ASSERT_TRUE(positions);
    EXPECT_EQ(positions->item("Notes").toInt32(), 5);
    EXPECT_FALSE(report.OmittedLongFieldIndex);
    EXPECT_EQ(LongFieldList(report), "Photo, Notes");
}

TEST(DetectImageType, ReadsTheFirstBytes) {
    const std::string folder = testing::makeTempFolder("image_types");
    struct Case {
        std::string bytes;
        const char* type;
    };
    // The second JPEG text is split because E is a hexadecimal digit and would be drawn into the
    // escape before it. The icon bytes need an explicit length, since they begin with a NUL. Two
    // bytes are enough for bmp but not for jpg.
    const std::vector<Case> cases = {
        {"\xFF\xD8\xFF\xE0\x00\x10JFIF", "jpg"},
        {"\xFF\xD8\xFF\xE1\x00\x10"
         "Exif",
         "jpg"},
        {"\x89PNG\r\n\x1a\n", "png"},
        {"GIF89a", "gif"},
        {"BM", "bmp"},
        {"BMxyz", "bmp"},
        {std::string("\x00\x00\x01\x00\x01\x00", 6), "ico"},
        {"\xFF\xD8", "others"},
        {"", "others"},
        {"%PDF-1.4", "others"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = folder + "/f" + std::to_string(index++);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is read.
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(DetectImageType(path), c.type) << index;
    }
    // A missing file and a folder both give "others" and raise nothing.
    EXPECT_EQ(DetectImageType(folder + "/missing"), "others");
    EXPECT_EQ(DetectImageType(folder), "others");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarnwick
