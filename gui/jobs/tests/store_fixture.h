#pragma once
// A program with a real engine whose application database holds the jobs and tasks of the
// logged-on user "1", reached through store.

#include "jobs/job_store.h"

#include "common/testing/program_fixture.h"

#include "zelk/tarnwick.h"

#include <memory>

namespace tarnwick::testing {

class StoreFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
        context->setUserId("1");
        store = std::make_unique<JobStore>(*context, nullptr);
    }

    std::unique_ptr<JobStore> store;
};

}  // namespace tarnwick::testing
