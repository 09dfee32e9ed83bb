#pragma once
// Engine objects for the tests of the engine's own members: each test gets a program folder of
// its own (TARNWICK_HOME, as it was again when the fixture goes), in which the engine sets its
// application database up.

#include "facade/tarnwick.h"

#include "scoped_env.h"

#include <memory>
#include <string>

namespace zelk::test_support {

class EngineFixture {
public:
    EngineFixture();
    ~EngineFixture();
    EngineFixture(const EngineFixture&) = delete;
    EngineFixture& operator=(const EngineFixture&) = delete;

    const std::string& home() const { return home_; }
    // A new engine object of this program folder.
    std::shared_ptr<Tarnwick> makeEngine() const;

private:
    std::string home_;
    tarnwick::testing::ScopedEnvironment homeSetting_;
};

// Whether the application database of the folder has a table of that name, asked of a
// connection of its own.
bool applicationTableExists(const std::string& home, const std::string& table);

}  // namespace zelk::test_support
