/*
 * Checks, in twips, the geometry that LayOutProcedureForm derives from a design and the counts of
 * input and output rows, then the two helpers that resize its columns. ColumnSplitter turns drag
 * moves into a column shift, and SepMoveIngroup applies such a shift to labels and values. The
 * steps of a splitter test share one object, so each expectation depends on the moves before it.
 */
#include "procedures/procedure_form_layout.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(ProcedureFormLayoutTest, FramesButtonsAndHeightFollowTheRows) {
    struct Case {
        std::size_t inputs, outputs;
        bool inputShown, outputShown;
        float inputHeight, outputTop, outputHeight, buttonTop, dialogHeight;
    };
    // Each further row adds 415 to its frame: three inputs give 735 + 2 * 415 = 1565. The output
    // frame then starts at 120 + 1565 + 120 = 1805, the buttons at 1805 + 1150 + 200 = 3155, and
    // the dialog height is 975 more, 4130.
    const Case cases[] = {
        {0, 0, false, false, 735, 1200, 735, 200, 1175},   // both frames hidden
        {1, 0, true, false, 735, 1200, 735, 1055, 2030},   // 200 below the input frame
        {0, 1, false, true, 735, 120, 735, 1055, 2030},    // the output frame moves up
        {3, 2, true, true, 1565, 1805, 1150, 3155, 4130},  // one gap between the frames
        {1, 1, true, true, 735, 975, 735, 1910, 2885},     // each frame its designed height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inputs) + " in, " + std::to_string(c.outputs) + " out");
        const ProcedureFormLayout layout = LayOutProcedureForm(kExeProcDesign, c.inputs, c.outputs);
        EXPECT_EQ(layout.inputShown, c.inputShown);
        EXPECT_EQ(layout.outputShown, c.outputShown);
        EXPECT_EQ(layout.inputFrame, (TwipRect{120, 120, 6735, c.inputHeight}));
        // A hidden frame is compared too: without outputs it keeps top 1200 and height 735.
        EXPECT_EQ(layout.outputFrame, (TwipRect{120, c.outputTop, 6735, c.outputHeight}));
        EXPECT_EQ(layout.buttonTop, c.buttonTop);
        EXPECT_EQ(layout.dialogHeight, c.dialogHeight);
        EXPECT_EQ(layout.inLabels.size(), c.inputs);
        EXPECT_EQ(layout.outTexts.size(), c.outputs);
    }
}

TEST(ProcedureFormLayoutTest, RowsStackBelowTheDesignedOneWithTheDialogsValueWidth) {
    const ProcedureFormLayout layout = LayOutProcedureForm(kExeOraProcDesign, 3, 1);
    ASSERT_EQ(layout.inTexts.size(), 3u);
    EXPECT_EQ(layout.inTexts[0], (TwipRect{1680, 240, 4215, 375}));
    // The third row lies two steps down: 240 + 2 * 415 = 1070.
    EXPECT_EQ(layout.inTexts[2], (TwipRect{1680, 1070, 4215, 375}));
    EXPECT_EQ(layout.inLabels[2], (TwipRect{240, 1070, 1335, 255}));  // beside its box
    EXPECT_EQ(layout.outTexts[0], (TwipRect{1680, 240, 4215, 375}));  // inside its own frame
    EXPECT_EQ(layout.inputFrame.width, 6135);
}

TEST(ProcedureFormLayoutTest, SepMoveIngroupWidensOneColumnAndShiftsTheOther) {
    std::vector<TwipRect> labels{{240, 240, 1335, 255}, {240, 655, 1335, 255}};
    std::vector<TwipRect> values{{1680, 240, 4935, 375}, {1680, 655, 4935, 375}};
    // The right edge of the values stays at 6615: what the labels lose, the values gain.
    SepMoveIngroup(labels, values, -30);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(labels[i].width, 1305);
        EXPECT_EQ(labels[i].left, 240);
        EXPECT_EQ(values[i].left, 1650);
        EXPECT_EQ(values[i].width, 4965);
    }
}

TEST(ProcedureFormLayoutTest, SplitterGathersSmallMovesUntilTheyPassTwentyTwips) {
    ColumnSplitter splitter;
    EXPECT_FALSE(splitter.move(15, 1600, 6735)) << "moves only while dragged";
    splitter.press();
    auto step = splitter.move(15, 1600, 6735);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->left, 1615);
    EXPECT_EQ(step->columnShift, 0);
    // The 15 held back and these 6 make 21, which passes the limit and is handed out whole.
    step = splitter.move(6, 1615, 6735);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->columnShift, 21);
    EXPECT_EQ(splitter.offset(), 0);
    // a remainder waits across drags
    step = splitter.move(-20, 1621, 6735);
    EXPECT_EQ(step->columnShift, 0);
    splitter.release();
    EXPECT_FALSE(splitter.move(-5, 1601, 6735));
    splitter.press();
    // The -20 kept over the release counts here: -20 - 5 = -25.
    step = splitter.move(-5, 1601, 6735);
    EXPECT_EQ(step->columnShift, -25);
}

TEST(ProcedureFormLayoutTest, SplitterStopsAtTenAndNinetyPercentOfTheFrame) {
    ColumnSplitter splitter;
    splitter.press();
    // at or beyond 90%: not further right, but left
    EXPECT_FALSE(splitter.move(15, 6061.5F, 6735));
    EXPECT_FALSE(splitter.move(15, 6100, 6735));
    // The result may still lie beyond 6061.5, since a move back towards the middle is not pulled
    // to the bound.
    auto step = splitter.move(-30, 6100, 6735);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->left, 6070);
    // one large move stops at the bound, and the columns move by what the splitter moved
    step = splitter.move(-9000, 1600, 6735);
    ASSERT_TRUE(step);
    EXPECT_FLOAT_EQ(step->left, 673.5F);
    // 673.5 - 1600 = -926.5, which also needs the -30 step above to have left no remainder.
    EXPECT_FLOAT_EQ(step->columnShift, -926.5F);
    EXPECT_FALSE(splitter.move(-15, 673.5F, 6735));
}

}  // namespace
}  // namespace tarnwick
