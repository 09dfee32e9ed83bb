#include "ado/recordset.h"

#include <gtest/gtest.h>

using namespace ado;
using automation::Variant;

TEST(RecordsetNavigationTest, Smoke) {
    auto rs = Recordset::create();
    rs->fields().append("id", adInteger);
    rs->open();
    EXPECT_TRUE(rs->bof());
}
