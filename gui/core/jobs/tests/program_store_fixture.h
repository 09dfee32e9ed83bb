#pragma once
// The jobs and tasks of the logged-on user "1" in the program: the context's application
// database, its statements on the engine thread.

#include "core/jobs/tests/store_fixture.h"

#include "common/testing/program_fixture.h"

#include <memory>
#include <string>

namespace tarnwick::testing {

class StoreFixture : public StoreFixtureOn<ProgramFixture> {
protected:
    std::shared_ptr<AppDatabase> openAppDatabase(const std::string& userId) override {
        context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
        context->setUserId(userId);
        return AppDatabaseOf(*context, nullptr);
    }
};

}  // namespace tarnwick::testing
