/*
 * Checks the trace file that the environment variable ZelkDebugTrace turns on. A DebugTrace reads
 * the variable once and keeps to that answer; if it is on, each line is appended to the file with
 * the name of the current procedure in front. The fixture gives each test a folder of its own and
 * clears the variable afterwards.
 */
#include "common/framework/debug_trace.h"

#include "test_services.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tarnwick;

namespace {

namespace fs = std::filesystem;

class DebugTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = tarnwick::testing::makeTempFolder("trace");
        path_ = folder_ + "/ZelkDebug.txt";
    }
    void TearDown() override {
        ::unsetenv("ZelkDebugTrace");
        fs::remove_all(folder_);
    }
    std::string contents() const {
        // Binary, so that the CR LF at the line ends is compared as it was written.
        std::ifstream file(path_, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string folder_;
    std::string path_;
};

TEST_F(DebugTraceTest, UnsetOrEmptyVariableWritesNoFileEvenWhenSetLater) {
    // The null pointer stands for an unset variable; the cast gives both entries of the list the
    // same type.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        if (value)
            ::setenv("ZelkDebugTrace", value, 1);
        else
            ::unsetenv("ZelkDebugTrace");
        DebugTrace trace(path_);
        trace.SetTraceProcedure("BuildTree");
        trace.WriteTraceLine("step 1");
        ::setenv("ZelkDebugTrace", "1", 1);
        trace.WriteTraceLine("step 2");
        EXPECT_FALSE(trace.isOn());
        // Not even an empty file may appear while the trace is off.
        EXPECT_FALSE(fs::exists(path_));
    }
}

TEST_F(DebugTraceTest, LinesNameTheProcedureAndTheFileIsTheUsersOwn) {
    ::setenv("ZelkDebugTrace", "yes", 1);
    {
        DebugTrace trace(path_);
        trace.WriteTraceLine("before any procedure");
        ::unsetenv("ZelkDebugTrace");  // read once: the trace stays on
        trace.SetTraceProcedure("AddAlias");
        trace.WriteTraceLine("alias lab");
        // Closing is not final: the next line opens the file again, adds to its end and still
        // names AddAlias.
        trace.CloseTraceFile();
        trace.WriteTraceLine("opened again");
    }
    EXPECT_EQ(contents(), "In , before any procedure\r\nIn AddAlias, alias lab\r\nIn AddAlias, opened again\r\n");
    // Read and write for the owner and nothing for others, whatever else the folder would allow.
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    ::setenv("ZelkDebugTrace", "yes", 1);
    // A second object starts without a procedure name, hence "In , ", and keeps what the first one
    // wrote.
    DebugTrace later(path_);
    later.WriteTraceLine("appended");
    later.CloseTraceFile();
    EXPECT_TRUE(contents().ends_with("opened again\r\nIn , appended\r\n")) << contents();
}

TEST_F(DebugTraceTest, AFileThatCannotBeOpenedRaisesToTheTracingProcedure) {
    ::setenv("ZelkDebugTrace", "1", 1);
    // The parent folder does not exist, so opening fails. The object is made outside the try
    // block, because the error belongs to the first line written and not to the constructor.
    DebugTrace trace(folder_ + "/missing folder/ZelkDebug.txt");
    try {
        trace.WriteTraceLine("x");
        FAIL() << "nothing raised";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), 75);
        EXPECT_NE(error.description().find("missing folder"), std::string::npos) << error.description();
    }
    // Closing must also work when no file was ever opened.
    trace.CloseTraceFile();
}

TEST_F(DebugTraceTest, TheFileIsInTheHomeFolder) {
    ::setenv("HOME", folder_.c_str(), 1);
    EXPECT_EQ(DebugTrace::defaultFilePath(), path_);
}

}  // namespace
