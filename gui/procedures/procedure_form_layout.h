#pragma once
// The arithmetic of the procedure parameter dialogs, in twips and free of widgets: the designs
// of the three dialogs, the places of their frames, rows and buttons for a number of input and
// output parameters, and the column splitter of a frame.

#include "common/framework/form_conventions.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tarnwick {

// What differs between the three dialogs; the rest of their design is shared.
struct ProcedureFormDesign {
    const char* formName;
    float dialogWidth;
    float frameWidth;
    float valueWidth;  // of InText(0) and OutText(0)
    float okLeft;
    float cancelLeft;
    float notesWidth;
    bool hasNextButton;  // "Next Result"
};

inline constexpr ProcedureFormDesign kExeProcDesign{"dlgExeProc", 6990, 6735, 4935, 4320, 5640, 2655, true};
inline constexpr ProcedureFormDesign kExeOraProcDesign{"dlgExeOraProc", 6480, 6135, 4215, 3720, 5040, 2655, false};
inline constexpr ProcedureFormDesign kExeJetProcDesign{"dlgExeJetProc", 6480, 6135, 4215, 3720, 5040, 3015, false};

// The shared design: places inside a frame are relative to the frame.
inline constexpr float kDesignDialogHeight = 2730;
inline constexpr float kFrameLeft = 120;
inline constexpr float kInputFrameTop = 120;
inline constexpr float kOutputFrameDesignTop = 1200;
inline constexpr float kFrameDesignHeight = 735;
inline constexpr TwipRect kSplitterDesign{1600, 60, 255, 165};
inline constexpr TwipRect kLabelDesign{240, 240, 1335, 255};
inline constexpr float kValueLeft = 1680;
inline constexpr float kValueTop = 240;
inline constexpr float kValueHeight = 375;
inline constexpr float kButtonWidth = 1215;
inline constexpr float kButtonHeight = 375;
inline constexpr float kNotesLeft = 120;
inline constexpr float kNextLeft = 3000;
inline constexpr float kButtonsDesignTop = 2160;
inline constexpr float kOkDesignTop = 2140;

// The place of everything that the number of rows moves.
struct ProcedureFormLayout {
    bool inputShown = false;
    bool outputShown = false;
    TwipRect inputFrame;
    TwipRect outputFrame;
    std::vector<TwipRect> inLabels;  // row i of each list, in its frame
    std::vector<TwipRect> inTexts;
    std::vector<TwipRect> outLabels;
    std::vector<TwipRect> outTexts;
    float buttonTop = 0;  // Execute, Exit, the notes box and "Next Result"
    float dialogHeight = 0;
};

// The rows stacked below the designed first one (40 twips apart), the frames sized to their
// rows, the output frame below the input frame, and the buttons and the dialog's height below
// the last frame shown.
ProcedureFormLayout LayOutProcedureForm(const ProcedureFormDesign& design, std::size_t inputs, std::size_t outputs);

// SepMoveIngroup on the places of a frame's rows: each element of col1 grows by dx, each of col2
// shrinks by dx and moves right by dx.
void SepMoveIngroup(std::vector<TwipRect>& col1, std::vector<TwipRect>& col2, float dx);

// The column splitter of a frame: dragged while a button is held on it, it follows the pointer
// between 10% and 90% of the frame's width and moves the frame's columns once it has gathered
// more than 20 twips either way; a smaller move waits in the offset for the next ones, also
// across drags.
class ColumnSplitter {
public:
    struct Step {
        float left = 0;         // the splitter's new left
        float columnShift = 0;  // what the columns move by now (0: nothing)
    };

    void press() { dragging_ = true; }
    void release() { dragging_ = false; }
    bool dragging() const { return dragging_; }
    float offset() const { return offset_; }

    // A movement of the pointer to x twips from the splitter's left edge; none when the
    // splitter stays (no drag, or a bound reached). A movement that would carry the splitter
    // past a bound stops it at the bound, so that no column gets a width below zero.
    std::optional<Step> move(float x, float left, float frameWidth);

private:
    bool dragging_ = false;
    float offset_ = 0;
};

}  // namespace tarnwick
