#pragma once
// A program folder of its own for each test: the engine sets its application database up
// there. Tests run one per process, so pointing TARNWICK_HOME at it is safe.

#include "test_services.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class EngineHome {
public:
    EngineHome() : folder_(tarnwick::testing::makeTempFolder("engine-home")) {
        ::setenv("TARNWICK_HOME", folder_.c_str(), 1);
    }
    ~EngineHome() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    EngineHome(const EngineHome&) = delete;
    EngineHome& operator=(const EngineHome&) = delete;

    const std::string& folder() const { return folder_; }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};
