// A copy plan run by the program outside the wizard: its calls go to the engine thread under
// the engine call's progress window, whose Cancel ends the run after the table in progress.

#include "core/copyplan/copy_plan.h"
#include "core/copyplan/tests/copy_source.h"

#include "common/framework/engine_call.h"
#include "common/framework/program_context.h"
#include "common/framework/text_box_progress.h"
#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "automation/engine_error.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing::copy_source;

namespace {

class ProgramCopyRunTest : public tarnwick::testing::ProgramFixture {};

TEST_F(ProgramCopyRunTest, CancelEndsTheRunAfterTheTableInProgress) {
    engine->AddDbAlias("big", makeSqliteFile("big.db", bigTableStatements()));
    engine->AddDbAlias("tgt", makeSqliteFile("target.db"));
    CopyDatabase plan;
    plan.CopyDBInit("1");
    RecordedLabels labels;
    planFiveCopiesOfBig(*engineRunner, plan);
    context->engineCall().setProgressDelay(std::chrono::milliseconds(1));
    tarnwick::testing::WhenShown progress("EngineProgress",
                                          [](QWidget& window) { tarnwick::testing::clickButton(window, "cmdCancel"); });
    QPlainTextEdit box;
    try {
        plan.CloneTables(*engineRunner, "", TextBoxProgress::of(box), &labels);
        ADD_FAILURE() << "the cancelled run read as success";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.description(), kOperationCancelledText);
    }
    EXPECT_TRUE(progress.fired());
    EXPECT_NE(box.toPlainText().toStdString().find(kOperationCancelledText), std::string::npos);
    EXPECT_EQ(::testing::PrintToString(labels.lines).find("Creating table [tgt].Copy5"), std::string::npos);
}

}  // namespace
