/*
 * Checks that FirstResultRecordset hands back the recordset in a collection's first item, and
 * raises a type mismatch when that item is a number.
 */
#include "storage/result_helpers.h"

#include "ado/recordset.h"
#include "automation/collection.h"

#include "raised_error.h"

#include <gtest/gtest.h>

using namespace zelk;
using automation::Variant;

TEST(FirstResultRecordsetTest, TakesTheFirstItemAndReleasesTheCollection) {
    auto recordset = ado::Recordset::create();
    auto results = std::make_shared<automation::Collection>();
    results->add(Variant(recordset));
    results->add(Variant(std::int32_t{3}));
    // The weak pointer shows that the collection itself is gone; a null results pointer alone
    // would not rule out another owner.
    std::weak_ptr<automation::Collection> watch = results;
    EXPECT_EQ(FirstResultRecordset(results), recordset);
    EXPECT_EQ(results, nullptr);
    EXPECT_TRUE(watch.expired());

    auto counts = std::make_shared<automation::Collection>();
    counts->add(Variant(std::int32_t{3}));
    EXPECT_EQ(raisedErrorNumber([&] { FirstResultRecordset(counts); }), automation::vb_error::kTypeMismatch);
}
