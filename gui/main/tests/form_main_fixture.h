#pragma once
// The main window on a real engine, without the start-up: the application database's
// connection taken as the start-up takes it, no user registered until the test says so.

#include "main/form_main.h"

#include "common/framework/program_context.h"
#include "common/testing/program_fixture.h"

#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <memory>

namespace tarnwick::testing {

class FormMainFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
        main = std::make_unique<FormMain>(*context, nullptr);
    }

    void TearDown() override {
        main.reset();
        ProgramFixture::TearDown();
    }

    std::unique_ptr<FormMain> main;
};

}  // namespace tarnwick::testing
