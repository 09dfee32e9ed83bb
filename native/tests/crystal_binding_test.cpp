// The Crystal report binding: absent here, and against stand-in libraries.

#include <gtest/gtest.h>

#include <string>

#include "crystal_binding.h"
#include "file_test_support.h"
#include "vumo/vumo.h"

namespace {

using vumo::CrystalBinding;
using vumo::CrystalResult;
using vumo::testing::freshFolder;
using vumo::testing::readWholeFile;

// Holds on a machine where the print engine cannot be loaded. The binding's state is read after
// both calls, so it shows that failed attempts leave the look-up pending.
TEST(Crystal, ThePrintEngineIsNotInstalledSoReportsAreUnavailable) {
    EXPECT_EQ(CrystalAutoReportReady(), 0);
    EXPECT_EQ(CreateCrystalRptFromRst(nullptr, "/tmp/r.RPT", "/tmp/r.ttx", 1, 1), -1);
    EXPECT_EQ(CreateCrystalRptFromRst(nullptr, nullptr, nullptr, 0, 0), -1);
    EXPECT_TRUE(vumo::crystalBinding().lookUpPending()) << "no look-up without a library";
    EXPECT_FALSE(vumo::crystalBinding().lastSystemError().empty());
}

// The library loads, so available() is true, but it lacks the entry. The first call settles the
// look-up, and the second gives the same answer with nothing pending.
TEST(Crystal, ALibraryWithoutTheEntryIsLookedUpOnce) {
    CrystalBinding binding(CRYSTAL_STUB_WITHOUT_ENTRY_FILE);
    ASSERT_TRUE(binding.available()) << binding.lastSystemError();
    EXPECT_EQ(binding.createReport(nullptr, "r", "f", 1, 1), CrystalResult::EntryMissing);
    EXPECT_FALSE(binding.lookUpPending());
    EXPECT_FALSE(binding.lastSystemError().empty());
    EXPECT_EQ(binding.createReport(nullptr, "r", "f", 1, 1), CrystalResult::EntryMissing);
}

TEST(Crystal, TheEntrysResultOneIsSuccessAnythingElseFailure) {
    CrystalBinding binding(CRYSTAL_STUB_FILE);
    ASSERT_TRUE(binding.available()) << binding.lastSystemError();
    const std::string report = freshFolder() + "/sales.RPT";
    // The stub tests this address for null and never reads through it, so any object can stand for
    // a recordset.
    int recordset = 0;
    EXPECT_EQ(binding.createReport(&recordset, report.c_str(), "/x/sales.ttx", 1, 1), CrystalResult::Created);
    // The final 1 is the overwrite argument; the designer flag is not written but returned.
    EXPECT_EQ(readWholeFile(report), "recordset|/x/sales.ttx|1");
    EXPECT_TRUE(binding.lastSystemError().empty());
    // The last argument becomes the entry's result: 0 and 2 both count as failure, so a nonzero
    // result is not enough.
    EXPECT_EQ(binding.createReport(nullptr, report.c_str(), "f", 0, 0), CrystalResult::EntryFailed);
    EXPECT_EQ(binding.createReport(nullptr, report.c_str(), "f", 0, 2), CrystalResult::EntryFailed);
}

}  // namespace
