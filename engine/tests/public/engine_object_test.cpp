#include "test_services.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class EngineObject : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = tarnwick::testing::makeTempFolder("engine-home");
        ::setenv("TARNWICK_HOME", home_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(home_); }
    std::string home_;
};

TEST_F(EngineObject, MethodsNotBuiltYetRaiseAnEngineErrorNamingThem) {
    auto engine = zelk::CreateTarnwick();
    std::string query = "select 1";
    try {
        engine->SQLRead(query);
        FAIL() << "SQLRead raised nothing";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), zelk::EngineErrorNumber(43));
        EXPECT_NE(error.description().find("SQLRead"), std::string::npos) << error.description();
    }
}

}  // namespace
