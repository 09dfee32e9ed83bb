/*
 * Turns the number of input and output rows into rectangles, and pointer movements into column
 * shifts, using only numbers in twips. The layout stacks from top to bottom: each frame's height
 * follows from its rows, the output frame's top from the input frame, and the buttons and the
 * dialog's height from the last frame shown. The splitter keeps only a drag flag and an unspent
 * offset; its caller holds the position and hands it in with each movement.
 */
#include "procedures/procedure_form_layout.h"

#include <algorithm>

namespace tarnwick {
namespace {

constexpr float kRowGap = 40;
constexpr float kFrameMargin = 360;  // above the first row and below the last
constexpr float kButtonGap = 200;
constexpr float kDialogBottom = 600;

// The rows of one frame, the first at its designed place, and the frame's height.
float layOutRows(float valueWidth, std::size_t count, std::vector<TwipRect>& labels, std::vector<TwipRect>& texts) {
    // Needs at least one row: the unsigned count - 1 used for the height below would wrap at zero,
    // so the caller tests for that first. Two rows give 2 * 375 + 40 + 360 = 1150 twips, and one
    // row gives the design's 735.
    TwipRect text{kValueLeft, kValueTop, valueWidth, kValueHeight};
    TwipRect label = kLabelDesign;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            text.top = texts.back().top + texts.back().height + kRowGap;
            label.top = text.top;
        }
        texts.push_back(text);
        labels.push_back(label);
    }
    return static_cast<float>(count) * kValueHeight + kRowGap * static_cast<float>(count - 1) + kFrameMargin;
}

}  // namespace

ProcedureFormLayout LayOutProcedureForm(const ProcedureFormDesign& design, std::size_t inputs, std::size_t outputs) {
    ProcedureFormLayout layout;
    layout.inputShown = inputs > 0;
    layout.outputShown = outputs > 0;
    layout.inputFrame = {kFrameLeft, kInputFrameTop, design.frameWidth, kFrameDesignHeight};
    layout.outputFrame = {kFrameLeft, kOutputFrameDesignTop, design.frameWidth, kFrameDesignHeight};
    if (inputs > 0) layout.inputFrame.height = layOutRows(design.valueWidth, inputs, layout.inLabels, layout.inTexts);
    if (outputs > 0) {
        layout.outputFrame.height = layOutRows(design.valueWidth, outputs, layout.outLabels, layout.outTexts);
        // The gap between the frames equals the input frame's own top margin of 120; without
        // inputs the output frame takes the input frame's place.
        layout.outputFrame.top =
            inputs > 0 ? layout.inputFrame.bottom() + layout.inputFrame.top : layout.inputFrame.top;
    }
    if (outputs > 0)
        layout.buttonTop = layout.outputFrame.bottom() + kButtonGap;
    else if (inputs == 0)
        layout.buttonTop = kButtonGap;
    else
        layout.buttonTop = layout.inputFrame.bottom() + kButtonGap;
    layout.dialogHeight = layout.buttonTop + kButtonHeight + kDialogBottom;
    return layout;
}

void SepMoveIngroup(std::vector<TwipRect>& col1, std::vector<TwipRect>& col2, float dx) {
    // The right edge of col2 stays where it was, because its width loses what its left gains.
    for (std::size_t i = 0; i < col1.size() && i < col2.size(); ++i) {
        col1[i].width += dx;
        col2[i].width -= dx;
        col2[i].left += dx;
    }
}

std::optional<ColumnSplitter::Step> ColumnSplitter::move(float x, float left, float frameWidth) {
    if (!dragging_ || x == 0) return std::nullopt;
    const float lowest = frameWidth * 0.1F;
    const float highest = frameWidth * 0.9F;
    if ((x < 0 && left <= lowest) || (x > 0 && left >= highest)) return std::nullopt;
    // The bounds are widened to include the present left, so a splitter already outside them is
    // not pulled back by a small movement. In a frame 6735 wide, 200 twips right from 6000 stops
    // at 6061.5.
    const float moved = std::clamp(left + x, std::min(lowest, left), std::max(highest, left)) - left;
    Step step{left + moved, 0};
    offset_ += moved;
    // Three movements of 8 gather 8, 16 and 24; the third hands over all 24 and starts again from
    // 0.
    if (offset_ > 20 || offset_ < -20) {
        step.columnShift = offset_;
        offset_ = 0;
    }
    return step;
}

}  // namespace tarnwick
