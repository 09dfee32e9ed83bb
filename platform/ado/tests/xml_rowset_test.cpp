/*
 * Checks that a recordset saved as an XML rowset opens again with the same fields, values and
 * pending changes, and that rowset files from elsewhere are read or refused as expected. The
 * round-trip tests build a recordset in memory, save it into a folder of the test's own and open
 * the file in a second recordset, so nothing can be carried over except through the file. The
 * others open stored fixture files or small documents written on the spot. Errors are checked by
 * number and by the file name and detail in their text.
 */
#include "ado/ado_error.h"
#include "raised_error.h"
#include "recordset_fixture.h"
#include "test_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ado;
using namespace ado::testing;
using automation::ByteArray;
using automation::VarType;

namespace {

std::string fixture(const char* name) { return std::string(ADO_FIXTURES) + "/" + name; }

// googletest makes a new fixture object for each test, so each has its own folder_ and can reuse
// file names although save refuses to replace a file. TearDown deletes the folder with all it
// holds, so a test must not keep files there for another.
class XmlRowsetTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return folder_ + "/" + name; }

    std::string folder_ = tarnwick::testing::makeTempFolder("ado_xml_");

    void TearDown() override { std::filesystem::remove_all(folder_); }
};

// The label goes into the file as the row's second column and also names the sample in a failure
// message, so rows that come back in the wrong order are noticed.
struct Sample {
    const char* label;
    Variant value;
};

// The attributes are only those that belong to the type; the test adds the two nullable flags
// itself, since each type also gets a NULL row.
struct TypeCase {
    DataType type;
    std::int32_t size;
    std::int32_t attributes;
    std::vector<Sample> values;
};

double date(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return automation::DateSerial(y, m, d) + automation::TimeSerial(h, mi, s);
}

// One entry for each type, with values at its limits or with content that is hard to write. The
// kind of Variant matters as much as the number, because the test compares both: an unsigned value
// sits in the next type that can hold it, so 65535 is an int, 4294967295 an int64 and
// 18446744073709551615 a Decimal.
std::vector<TypeCase> typeCases() {
    // An XML parser turns a bare tab or line break inside an attribute into a space, so this text
    // survives only if the writer escapes those as well as the quotes, ampersand and angle
    // brackets.
    const std::string tricky = "it's \"quoted\" & <tagged> \t tab\r\nline";
    return {
        {adSmallInt, 2, adFldFixed, {{"min", Variant(std::int16_t(-32768))}, {"max", Variant(std::int16_t(32767))}}},
        {adInteger, 4, adFldFixed, {{"neg", Variant(-2147483647 - 1)}, {"zero", Variant(0)}}},
        {adSingle, 4, adFldFixed, {{"third", Variant(1.0f / 3.0f)}, {"tiny", Variant(1.5e-30f)}}},
        {adDouble, 8, adFldFixed, {{"pi", Variant(3.141592653589793)}, {"huge", Variant(-1.7976931348623157e308)}}},
        {adCurrency, 8, adFldFixed, {{"money", Variant(automation::Currency{-1234567890123})}}},
        {adDate, 8, adFldFixed, {{"variant date", Variant::date(date(2004, 2, 29, 13, 5, 9))}}},
        {adBoolean, 2, adFldFixed, {{"true", Variant(true)}, {"false", Variant(false)}}},
        {adDecimal, 19, 0, {{"exact", Variant(*automation::Decimal::parse("-12345678901234567.8901"))}}},
        {adTinyInt, 1, adFldFixed, {{"min", Variant(std::int16_t(-128))}}},
        {adUnsignedTinyInt, 1, adFldFixed, {{"max", Variant(std::uint8_t(255))}}},
        {adUnsignedSmallInt, 2, adFldFixed, {{"max", Variant(65535)}}},
        {adUnsignedInt, 4, adFldFixed, {{"max", Variant(std::int64_t(4294967295LL))}}},
        {adBigInt, 8, adFldFixed, {{"min", Variant(INT64_MIN)}, {"max", Variant(INT64_MAX)}}},
        {adUnsignedBigInt, 8, adFldFixed, {{"max", Variant(*automation::Decimal::parse("18446744073709551615"))}}},
        {adGUID, 16, adFldFixed, {{"guid", Variant("{6B29FC40-CA47-1067-B31D-00DD010662DA}")}}},
        {adBinary,
         4,
         adFldFixed,
         {{"zeros", Variant(ByteArray{0, 0, 0, 0})}, {"mixed", Variant(ByteArray{0, 255, 16, 1})}}},
        {adChar, 10, adFldFixed, {{"empty", Variant("")}, {"quotes", Variant("'\"&<>")}}},
        {adWChar, 10, adFldFixed, {{"umlauts", Variant("Grüße €")}}},
        {adNumeric, 19, adFldFixed, {{"scaled", Variant(*automation::Decimal::parse("12.5"))}}},
        {adDBDate, 6, adFldFixed, {{"midnight", Variant::date(date(2004, 2, 29))}, {"epoch", Variant::date(0)}}},
        {adDBTime, 6, adFldFixed, {{"noon", Variant::date(0.5)}, {"midnight", Variant::date(0)}}},
        {adDBTimeStamp,
         16,
         adFldFixed,
         {{"midnight", Variant::date(date(2004, 2, 29))},
          {"epoch", Variant::date(0)},
          {"time alone", Variant::date(automation::TimeSerial(23, 59, 59))},
          {"before epoch", Variant::date(-1.25)}}},
        {adVarNumeric, 19, 0, {{"tiny", Variant(*automation::Decimal::parse("0.0000000000000000000000000001"))}}},
        {adVarChar, 255, 0, {{"tricky", Variant(tricky)}, {"blank", Variant(" ")}}},
        {adLongVarChar, 1073741823, adFldLong, {{"long", Variant(std::string(100000, 'x'))}}},
        {adVarWChar, 50, 0, {{"cjk", Variant("日本語のテキスト")}, {"empty", Variant("")}}},
        {adLongVarWChar, 1073741823, adFldLong, {{"tricky", Variant(tricky)}}},
        {adVarBinary, 8, 0, {{"zero", Variant(ByteArray{0})}, {"max", Variant(ByteArray(8, 0xFF))}}},
        {adLongVarBinary, 2147483647, adFldLong, {{"all bytes", Variant([] {
                                                       // Each byte value from 0 to 255 once, so a wrong
                                                       // digit pair for any byte shows.
                                                       ByteArray all;
                                                       for (int i = 0; i < 256; ++i) all.push_back(std::uint8_t(i));
                                                       return all;
                                                   }())}}},
        {adBSTR, 0, 0, {{"text", Variant("bstr")}}},
    };
}

}  // namespace

TEST_F(XmlRowsetTest, EveryTypeSurvivesSaveAndOpen) {
    // Numbers the files types1.xml, types2.xml and so on, as one folder serves all the types.
    int fileNumber = 0;
    for (const TypeCase& c : typeCases()) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        auto rs = Recordset::create();
        Field& field = rs->fields().append("value", c.type, c.size, c.attributes | adFldMayBeNull | adFldIsNullable);
        // Precision and scale are set on every type, even those that have no use for them, to show
        // that the file keeps them regardless.
        field.setPrecision(7);
        field.setNumericScale(3);
        rs->fields().append("label", adVarWChar, 40, adFldMayBeNull);
        rs->open();
        for (const Sample& sample : c.values) rs->loadRow({sample.value, Variant(sample.label)});
        // The NULL row comes last: the loop over the samples ends standing on it, and the isNull
        // check below relies on that.
        rs->loadRow({Variant::null(), Variant("null")});
        std::string file = path(("types" + std::to_string(++fileNumber) + ".xml").c_str());
        rs->save(file);

        auto back = Recordset::create();
        back->openFile(file);
        ASSERT_EQ(back->fields().count(), 2u);
        const Field& value = back->fields()[0];
        EXPECT_EQ(value.type(), c.type);
        // Size and attributes are compared with the saved recordset's field rather than with the
        // table above, so the test holds whatever append makes of the figures given to it.
        EXPECT_EQ(value.definedSize(), rs->fields()[0].definedSize());
        EXPECT_EQ(value.attributes(), rs->fields()[0].attributes());
        EXPECT_EQ(value.precision(), 7);
        EXPECT_EQ(value.numericScale(), 3);
        // One row more than the samples, for the NULL row. The assertion stops the test before the
        // loop could step past the last row.
        ASSERT_EQ(back->recordCount(), static_cast<std::int64_t>(c.values.size() + 1));
        for (const Sample& sample : c.values) {
            SCOPED_TRACE(sample.label);
            EXPECT_EQ(back->fields()["label"].value().toString(), sample.label);
            Variant read = back->fields()[0].value();
            // The type is checked apart from the value: an int that came back as an int64 of the
            // same amount would be a failure.
            EXPECT_EQ(read.type(), sample.value.type());
            EXPECT_EQ(read, sample.value) << read.textOrEmpty() << " <> " << sample.value.textOrEmpty();
            back->moveNext();
        }
        EXPECT_TRUE(back->fields()[0].value().isNull());
        // Rows put in by loadRow count as accepted, and opening the file must not turn them into
        // new ones.
        EXPECT_EQ(back->pendingChanges().size(), 0u);
    }
}

TEST_F(XmlRowsetTest, AnEmptyByteArrayComesBackAsNull) {
    // An empty attribute is NULL for every type but text: the native record files write NULL so.
    auto rs = Recordset::create();
    rs->fields().append("b", adVarBinary, 8, adFldMayBeNull);
    rs->open();
    // The empty array and NULL share one form in the file, so the difference is lost. An empty
    // text stays a text, as the "empty" samples in typeCases require.
    rs->loadRow({Variant(ByteArray{})});
    rs->save(path("empty_bytes.xml"));
    auto back = Recordset::create();
    back->openFile(path("empty_bytes.xml"));
    EXPECT_TRUE(back->fields()[0].value().isNull());
}

TEST_F(XmlRowsetTest, PendingChangesAndOddNamesSurviveSaveAndOpen) {
    auto rs = Recordset::create();
    // A space cannot stand in an XML attribute name, so this field needs another name in the file
    // beside its own. The field really called c0 and the two called x check that such substitute
    // names do not collide with real ones.
    rs->fields().append("Order ID", adInteger);
    rs->fields().append("c0", adVarWChar, 20, adFldMayBeNull);
    rs->fields().append("x", adVarWChar, 20, adFldMayBeNull);
    rs->fields().append("x", adVarWChar, 20, adFldMayBeNull);  // two fields of one name
    rs->open();
    for (int i = 1; i <= 4; ++i)
        rs->loadRow({Variant(i), Variant(std::string("v").append(std::to_string(i))), Variant("a"), Variant("b")});
    // From here each kind of change is made once: row 1 edited, row 2 deleted, row 5 added, with
    // rows 3 and 4 left alone. The edit has no update call; leaving the row with moveNext
    // completes it, as the adRecModified check below shows.
    rs->moveFirst();
    rs->fields()["c0"].setValue(Variant("changed"));
    rs->moveNext();
    rs->deleteRecord();
    rs->moveLast();
    rs->addNew();
    rs->fields()[0].setValue(Variant(5));
    rs->update();
    rs->save(path("pending.xml"));

    auto back = Recordset::create();
    back->openFile(path("pending.xml"));
    EXPECT_EQ(back->fields()[0].name(), "Order ID");
    EXPECT_EQ(back->fields()[1].name(), "c0");
    EXPECT_EQ(back->fields()[3].name(), "x");
    // Row 2 is gone from view, yet still listed among the pending changes further down. The added
    // row never had c0 set, hence the empty last text in the next check.
    EXPECT_EQ(column(*back, "Order ID"), (std::vector<std::string>{"1", "3", "4", "5"}));
    EXPECT_EQ(column(*back, "c0"), (std::vector<std::string>{"changed", "v3", "v4", ""}));
    back->moveFirst();
    // Read by index because the name x fits two fields; "b" is the value of the second one.
    EXPECT_EQ(back->fields()[3].value().toString(), "b");
    auto changes = back->pendingChanges();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].status, adRecModified);
    // The value from before the edit has to travel in the file too, next to "changed".
    EXPECT_EQ(changes[0].original[1].toString(), "v1");
    EXPECT_EQ(changes[1].status, adRecDeleted);
    // A deleted row keeps its values, so the id 2 still tells which row it was.
    EXPECT_EQ(changes[1].current[0].toInt32(), 2);
    EXPECT_EQ(changes[2].status, adRecNew);
}

TEST_F(XmlRowsetTest, SaveWritesTheFilteredRowsAndNeverReplacesAFile) {
    auto rs = makePeople();
    // The filter decides which rows reach the file, while the sort by name leaves no trace in
    // their order.
    rs->setFilter("active = TRUE");
    rs->setSort("name");
    rs->save(path("active.xml"));
    // The second save goes to the same path and must raise; the first file is then opened below
    // and still holds its rows.
    EXPECT_EQ(raisedErrorNumber([&] { rs->save(path("active.xml")); }), error::fileAlreadyExists);
    auto back = Recordset::create();
    back->openFile(path("active.xml"));
    EXPECT_EQ(column(*back, "id"), (std::vector<std::string>{"1", "3", "5"}));  // delivered order
    // The precision belongs to the field, so it is kept although some rows were left out.
    EXPECT_EQ(back->fields()["amount"].precision(), 10);
}

// The document is written in pieces as its rows are read; a file of many pieces reads back
// whole, in order, with the rows that were already accepted and those still pending.
TEST_F(XmlRowsetTest, ManyRowsGoToTheFileInPiecesAndReadBackWhole) {
    auto rs = Recordset::create();
    rs->fields().append("id", adInteger, 4, 0);
    rs->fields().append("name", adVarWChar, 200, adFldIsNullable | adFldMayBeNull);
    rs->open();
    const int rows = 3000;  // about 500 KB of rows
    for (int i = 1; i <= rows; ++i) {
        rs->addNew();
        rs->fields()["id"].setValue(automation::Variant(i));
        // The letter changes from row to row, so a shifted row is noticed: row 3000 has 3000 % 26
        // = 10, which is 'k'.
        rs->fields()["name"].setValue(automation::Variant(std::string(150, static_cast<char>('a' + i % 26))));
        rs->update();
        // Accepts rows 1 to 1500; the later ones stay pending, so the save has to write both kinds
        // into one document.
        if (i == rows / 2) rs->updateBatch(adAffectAll);
    }
    rs->save(path("many.xml"));
    // The names alone make 3000 * 150 = 450000 bytes, so a smaller file would have lost rows.
    EXPECT_GT(std::filesystem::file_size(path("many.xml")), 400000u);
    auto back = Recordset::create();
    back->openFile(path("many.xml"));
    ASSERT_EQ(back->recordCount(), rows);
    back->moveLast();
    EXPECT_EQ(back->fields()["id"].value().toInt32(), rows);
    EXPECT_EQ(back->fields()["name"].value().toString(), std::string(150, static_cast<char>('a' + rows % 26)));
}

TEST_F(XmlRowsetTest, OpensTheNativeSchemaFileWithFieldsAndNoRows) {
    auto rs = Recordset::create();
    rs->openFile(fixture("VUMO_03_00_02.XML"));
    EXPECT_EQ(rs->recordCount(), 0);
    // Both ends at once is how a recordset says that it has no rows.
    EXPECT_TRUE(rs->bof() && rs->eof());
    // The attributes column lists only what sets a field apart, 0x10 for fixed length and 0x80 for
    // long data. The flags common to the fields are added in the loop below, so they are not
    // repeated in each line.
    struct Expected {
        const char* name;
        DataType type;
        std::int32_t size;
        int precision;
        int scale;
        std::int32_t attributes;
    } expected[] = {
        {"id", adInteger, 4, 10, 0, 0x10},
        {"name", adVarWChar, 30, 0, 0, 0},
        {"amount", adNumeric, 19, 10, 2, 0x10},
        {"code", adVarWChar, 10, 0, 0, 0},
        {"notes", adLongVarWChar, 1073741823, 0, 0, 0x80},
        {"flags", adBinary, 4, 0, 0, 0x10},
        {"raw", adVarBinary, 8, 0, 0, 0},
        {"picture", adLongVarBinary, 2147483647, 0, 0, 0x80},
        {"doc", adLongVarBinary, 65535, 0, 0, 0x80},
        {"uid", adGUID, 16, 0, 0, 0x10},
        {"active", adBoolean, 2, 0, 0, 0x10},
        {"tiny", adUnsignedTinyInt, 1, 3, 0, 0x10},
        {"big", adBigInt, 8, 19, 0, 0x10},
        {"small", adSmallInt, 2, 5, 0, 0x10},
        {"ratio", adSingle, 4, 7, 0, 0x10},
        {"measure", adDouble, 8, 15, 0, 0x10},
        {"plain", adNumeric, 19, 0, 0, 0},
        {"born", adDBDate, 6, 0, 0, 0x10},
        {"alarm", adDBTime, 6, 0, 0, 0x10},
        {"fld20", adDBTimeStamp, 16, 19, 0, 0x10},
    };
    // Must stop the test on a mismatch, because the loop indexes the fields by the length of this
    // list.
    ASSERT_EQ(rs->fields().count(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        const Field& field = rs->fields()[i];
        EXPECT_EQ(field.name(), e.name);
        EXPECT_EQ(field.type(), e.type);
        EXPECT_EQ(field.definedSize(), e.size);
        EXPECT_EQ(field.precision(), e.precision);
        EXPECT_EQ(field.numericScale(), e.scale);
        // Every column is nullable and writable; may-be-null unless the file says otherwise.
        std::int32_t flags = adFldIsNullable | adFldUpdatable | (e.type == adBoolean ? 0 : adFldMayBeNull);
        EXPECT_EQ(field.attributes(), e.attributes | flags);
    }
    // The engine fills such a recordset with the texts the native library hands over.
    rs->addNew();
    // Texts are converted to the field's type as they are set: "12.50" becomes the number 12.5,
    // "00ff" is read as hex digits and gives the bytes 0 and 255, and "1" becomes true.
    rs->fields()["amount"].setValue(Variant("12.50"));
    rs->fields()["raw"].setValue(Variant("00ff"));
    rs->fields()["fld20"].setValue(Variant("2004-02-29 13:05:09"));
    rs->fields()["active"].setValue(Variant("1"));
    rs->update();
    EXPECT_EQ(rs->fields()["amount"].value().toString(), "12.5");
    EXPECT_EQ(rs->fields()["raw"].value().toBytes(), (ByteArray{0, 255}));
    EXPECT_TRUE(rs->fields()["active"].value().toBool());
    // The text has 11 characters and the field takes 10. It is refused by setValue itself, not
    // later by update.
    EXPECT_EQ(raisedErrorNumber([&] { rs->fields()["code"].setValue(Variant("eleven char")); }),
              error::multipleStepErrors);
}

TEST_F(XmlRowsetTest, OpensTheNativeRecordFileForms) {
    auto rs = Recordset::create();
    rs->openFile(fixture("ok_records.xml"));
    EXPECT_EQ(column(*rs, "name"), (std::vector<std::string>{"it's", "say \"hi\" it's", "5 < 6 > 4",
                                                             "R&D"}));  // a bare & as the native library writes it
    // An empty text in these lists stands for NULL, while "0" is a stored zero; the isNull checks
    // at the end confirm it for measure.
    EXPECT_EQ(column(*rs, "amount"), (std::vector<std::string>{"12.5", "-0.0012", "", "0"}));
    EXPECT_EQ(column(*rs, "born"), (std::vector<std::string>{"2004-02-29", "", "00:00:00", "2000-01-01"}));
    EXPECT_EQ(column(*rs, "measure"), (std::vector<std::string>{"2.5", "", "-1", "0"}));
    EXPECT_EQ(column(*rs, "changed"),
              (std::vector<std::string>{"2004-02-29 13:05:09", "13:05:09", "00:00:00", "2000-01-01"}));
    // Sets the row explicitly, so the single-field checks do not depend on where the column calls
    // left the cursor.
    rs->moveFirst();
    EXPECT_EQ(rs->fields()["raw"].value().toBytes(), (ByteArray{0, 255, 16}));
    rs->moveNext();
    EXPECT_TRUE(rs->fields()["raw"].value().isNull());  // NULL is an empty attribute here
    EXPECT_TRUE(rs->fields()["measure"].value().isNull());
}

TEST_F(XmlRowsetTest, ABadValueRaisesNamingFileAndRowWhenItIsRead) {
    // Runs the action and requires an EngineError that carries the number for a bad persisted
    // file, the file's full path and the given detail. Coming back without an error counts as a
    // failure.
    auto expectBadValue = [](const std::function<void()>& action, const std::string& file, const char* says) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const automation::EngineError& e) {
            EXPECT_EQ(e.number(), error::invalidPersistedFile);
            EXPECT_NE(e.description().find(file), std::string::npos) << e.description();
            EXPECT_NE(e.description().find(says), std::string::npos) << e.description();
        }
    };
    // Values are read when first used, so that a large file opens about as fast as it parses.
    auto rs = Recordset::create();
    rs->openFile(fixture("bad_value.xml"));
    // Row 1 is readable although row 2 holds 'x1': opening the file did not look at that value.
    EXPECT_EQ(rs->fields()["ID"].value().toInt32(), 1);
    rs->moveNext();
    expectBadValue([&] { rs->fields()["ID"].value(); }, fixture("bad_value.xml"), "row 2, field 'ID': 'x1'");
    rs->moveFirst();
    // Sorting needs the value of every row, so it meets 'x1' even while the cursor stands on row
    // 1. The checks that follow require a failed sort to leave the sort text, the row count and
    // the current row untouched.
    expectBadValue([&] { rs->setSort("ID DESC"); }, fixture("bad_value.xml"), "'x1'");
    EXPECT_EQ(rs->sort(), "");  // the view stays as it was
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->fields()["ID"].value().toInt32(), 1);

    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before openFile reads it. Neither value is valid hex; the error must name the first, in row
    // 1.
    std::ofstream(path("bad_hex.xml"))
        << "<xml><s:Schema><s:ElementType><s:AttributeType name='b'><s:datatype "
           "dt:type='bin.hex' dt:maxLength='4'/></s:AttributeType></s:ElementType></s:Schema>"
           "<rs:data><z:row b='0G'/><z:row b='2004-02-30'/></rs:data></xml>";
    auto bytes = Recordset::create();
    bytes->openFile(path("bad_hex.xml"));
    expectBadValue([&] { bytes->getString(); }, path("bad_hex.xml"), "row 1, field 'b': '0G'");
    // Saving reads the values as well. The error names bad_hex.xml, where the value came from, and
    // not the copy being written, and no half-written copy may remain.
    expectBadValue([&] { bytes->save(path("copy.xml")); }, path("bad_hex.xml"), "'0G'");
    EXPECT_FALSE(std::filesystem::exists(path("copy.xml")));
}

TEST_F(XmlRowsetTest, TakesNamesWithABareAmpersandAsTheyStand) {
    auto rs = Recordset::create();
    rs->openFile(fixture("raw_ampersand.xml"));
    // The ampersand is not escaped in the file, which strict XML forbids; the name must come
    // through whole rather than being cut or refused.
    EXPECT_EQ(rs->fields()[0].name(), "a&b");
}

TEST_F(XmlRowsetTest, ReadsEveryDocumentOfARecordFileKeptOpen) {
    auto rs = Recordset::create();
    rs->openFile(fixture("two_documents.xml"));
    EXPECT_EQ(column(*rs, "name"), (std::vector<std::string>{"a", "b", "c"}));
    // The bookmarks run on from one document to the next instead of starting again at 1, so each
    // row of the joined recordset keeps a number of its own.
    EXPECT_EQ(bookmarks(*rs), (std::vector<std::size_t>{1, 2, 3}));
}

TEST_F(XmlRowsetTest, BadFilesGiveAnErrorNamingTheFile) {
    std::ofstream(path("empty.xml")).close();
    // Ends in the middle of an attribute value, as a file does when its writing was broken off.
    std::ofstream(path("cut.xml")) << "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'>\r\n<s:Schema id='Rows";
    std::ofstream(path("not_rowset.xml")) << "<html><body/></html>";
    // Builds a whole rowset document with one integer field of the given name and no rows.
    auto document = [](const char* field) {
        return std::string("<xml><s:Schema><s:ElementType><s:AttributeType name='") + field +
               "'><s:datatype dt:type='int'/></s:AttributeType></s:ElementType></s:Schema><rs:data/></xml>\r\n";
    };
    // Two documents that differ only in the field's name. Documents in one file are joined into
    // one recordset, which works only if they declare the same fields.
    std::ofstream(path("mixed.xml")) << document("a") << document("b");
    // The detail in says is what tells the cases apart, since all but one share an error number.
    // missing.xml is never created, so it gives the error for a file that cannot be opened instead
    // of the one for bad content.
    struct Case {
        std::string file;
        std::int32_t error;
        const char* says;
    } cases[] = {
        {fixture("no_document_end.xml"), error::invalidPersistedFile, "at line"},
        {fixture("unknown_type.xml"), error::invalidPersistedFile, "unknown dt:type 'money'"},
        {path("empty.xml"), error::invalidPersistedFile, "empty.xml"},
        {path("cut.xml"), error::invalidPersistedFile, "cut.xml"},
        {path("not_rowset.xml"), error::invalidPersistedFile, "no <xml> rowset"},
        {path("mixed.xml"), error::invalidPersistedFile, "documents declare different fields"},
        {path("missing.xml"), error::adErrOpeningFile, "missing.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto rs = Recordset::create();
        try {
            rs->openFile(c.file);
            ADD_FAILURE() << "opened";
        } catch (const automation::EngineError& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_NE(e.description().find(c.file), std::string::npos) << e.description();
            EXPECT_NE(e.description().find(c.says), std::string::npos) << e.description();
        }
        // A failed open must leave the recordset closed, with no fields or rows half taken over
        // from the file.
        EXPECT_EQ(rs->state(), adStateClosed);
    }
}
