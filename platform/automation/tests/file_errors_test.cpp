/*
 * Checks how an errno from a file operation becomes a VB error number, how that number becomes its
 * text, and that raiseFileError joins the two steps into one EngineError with the run-time source.
 */
#include "automation/file_errors.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace automation;

namespace {

TEST(FileErrorsTest, SystemErrorsAsVbFileErrors) {
    struct Case {
        int error;
        FileAccess access;
        std::int32_t number;
        const char* description;
    };
    // ENOENT depends on the access: when opening an existing file the file itself is missing (53),
    // but when creating one it can only be the folder (76). The other rows are each tried with one
    // access only.
    const Case cases[] = {
        {ENOENT, FileAccess::Existing, 53, "File not found"},
        {ENOENT, FileAccess::Creating, 76, "Path not found"},
        {ENOTDIR, FileAccess::Existing, 76, "Path not found"},
        {EACCES, FileAccess::Creating, 70, "Permission denied"},
        {EROFS, FileAccess::Creating, 70, "Permission denied"},
        {ENAMETOOLONG, FileAccess::Existing, 52, "Bad file name or number"},
        {ENOSPC, FileAccess::Creating, 61, "Disk full"},
        {ENOMEDIUM, FileAccess::Existing, 71, "Disk not ready"},
        {EISDIR, FileAccess::Existing, 75, "Path/File access error"},
        {EIO, FileAccess::Existing, 75, "Path/File access error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileErrorNumber(c.error, c.access), c.number) << c.error;
        // The text is looked up from the VB number alone, so errors that share a number share its
        // text, as EISDIR and EIO do with 75.
        EXPECT_EQ(fileErrorDescription(c.number), c.description) << c.number;
    }
    EXPECT_EQ(fileErrorDescription(54), "Bad file mode");
    // A number that has no file error text gives an empty string.
    EXPECT_EQ(fileErrorDescription(13), "");
}

TEST(FileErrorsTest, RaisedAsARuntimeError) {
    try {
        raiseFileError(ENOENT, FileAccess::Creating);
        // Reached only if raiseFileError returns; without it a call that raised nothing would pass
        // the test.
        FAIL() << "nothing raised";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.number(), 76);
        EXPECT_EQ(error.source(), kRuntimeSource);
        EXPECT_EQ(error.description(), "Path not found");
    }
}

}  // namespace
