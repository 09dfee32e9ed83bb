/*
 * Checks the recordset helpers on small recordsets built in memory, without a database. The
 * numbers function makes them: each row holds an integer and a date derived from it, so a test
 * picks null or dated rows by its values. The tests then move or close the recordset to reach the
 * state a helper has to deal with.
 */
#include "common/store/ado_helpers.h"

#include "common/framework/shared_procedures.h"

#include "ado/ado_error.h"
#include "automation/engine_error.h"
#include "automation/vb_date.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using automation::Variant;

namespace {

std::shared_ptr<ado::Recordset> numbers(std::initializer_list<int> values) {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("n", ado::adInteger);
    recordset->fields().append("d", ado::adDBTimeStamp, 0, ado::adFldMayBeNull);
    recordset->open();
    // A 0 gives a null date and another value a day of February 2024, so 7 gives 2024-02-07;
    // values should stay within 0 to 29.
    for (int value : values)
        recordset->loadRow(
            {Variant(value), value ? Variant::date(automation::DateSerial(2024, 2, value)) : Variant::null()});
    // An empty recordset has no first record to move to.
    if (values.size()) recordset->moveFirst();
    return recordset;
}

TEST(AdoHelpersTest, CloseAdoObjectClosesAndDropsTheReference) {
    auto open = numbers({1});
    // The second reference keeps the recordset alive, so its closed state can still be seen.
    auto keep = open;
    CloseAdoObject(open);
    EXPECT_EQ(open, nullptr);
    EXPECT_TRUE(IsRecordsetClosed(*keep));

    CloseAdoObject(keep);  // closed already: only dropped
    EXPECT_EQ(keep, nullptr);
    std::shared_ptr<ado::Recordset> none;
    CloseAdoObject(none);
    EXPECT_EQ(none, nullptr);

    auto connection = ado::Connection::create();  // never opened
    CloseAdoObject(connection);
    EXPECT_EQ(connection, nullptr);
}

TEST(AdoHelpersTest, RaiseIfClosedDropsAClosedRecordsetAndRaises) {
    auto open = numbers({1});
    RaiseIfClosed(open, "no result");
    EXPECT_NE(open, nullptr);
    open->close();
    try {
        RaiseIfClosed(open, "no result");
        FAIL() << "nothing raised";
    } catch (const automation::EngineError& error) {
        // Cast to unsigned because the number has its top bit set and is negative as a signed
        // value.
        EXPECT_EQ(static_cast<std::uint32_t>(error.number()), 0x80040101u);
        EXPECT_EQ(error.source(), "ZELK");
        EXPECT_EQ(error.description(), "no result");
    }
    EXPECT_EQ(open, nullptr);
}

TEST(AdoHelpersTest, RewindRecordset) {
    auto empty = numbers({});
    EXPECT_NO_THROW(RewindRecordset(*empty));
    EXPECT_TRUE(empty->eof());

    auto rows = numbers({1, 2, 3});
    rows->moveLast();
    // Now at EOF, from where the rewind must reach row 1.
    rows->moveNext();
    RewindRecordset(*rows);
    EXPECT_EQ(rows->absolutePosition(), 1);
    rows->movePrevious();  // at BOF: it stays there
    RewindRecordset(*rows);
    EXPECT_TRUE(rows->bof());
}

TEST(AdoHelpersTest, FieldText) {
    auto rows = numbers({0, 7});
    EXPECT_EQ(FieldText(rows->fields()["d"]), "NULL");
    rows->moveNext();
    EXPECT_EQ(FieldText(rows->fields()["n"]), "7");
    EXPECT_EQ(FieldText(rows->fields()["d"]), "2024-02-07");
    rows->moveNext();  // EOF: no current record
    // rfind from position 0 tests only how the text begins. The error comes back as the field's
    // text; it is not thrown.
    EXPECT_EQ(FieldText(rows->fields()["n"]).rfind("ERROR: Either BOF or EOF is True", 0), 0u);
}

}  // namespace
