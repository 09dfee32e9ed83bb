#pragma once
// The arithmetic of the proportional layout container, in twips and single precision: each
// control recorded once as fractions of a base size, and placed again at the same fractions of
// the container's new size by its kind. Also the layout lines that place named controls
// ("DBO_AliasCombo, 0, 240, 3135, 315").

#include "common/framework/form_conventions.h"
#include "controls/control_kind.h"

#include "automation/collection.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

struct LineEnds {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A control's place as fractions of the base size (end points for a line control), and its size.
struct ControlRecord {
    float X1Ratio = 0, Y1Ratio = 0, X2Ratio = 0, Y2Ratio = 0;
    float LeftRatio = 0, TopRatio = 0, WidthRatio = 0, HeightRatio = 0;
    float OrigWidth = 0, OrigHeight = 0;
    bool Whole = false;  // Tag "WHOLE": it fills the container
};

// Where a re-layout puts a control.
struct Placement {
    enum class Kind { Rect, RectKeepHeight, Line };
    Kind kind = Kind::Rect;
    TwipRect rect;  // Rect; RectKeepHeight leaves the height as the control chooses it
    LineEnds line;  // Line
};

class ProportionalLayout {
public:
    float BaseWidth = 0;
    float BaseHeight = 0;

    // The record of a control at place (end points for a line control), against the base size.
    ControlRecord RecordControl(ControlKind kind, bool whole, const TwipRect& place, const LineEnds& line) const;
    // The control's place for the container's inner size SW x SH; pw and ph are the size of the
    // frame that holds it, 0 for a control placed directly in the container.
    Placement RelayoutControl(const ControlRecord& record, ControlKind kind, float SW, float SH, float pw,
                              float ph) const;

    // The records by control name (without regard to case); a second control of a name is refused.
    void Add(const std::string& name, const ControlRecord& record);
    const ControlRecord* Find(std::string_view name) const;
    std::int16_t RecordCount() const { return static_cast<std::int16_t>(Records.size()); }

    std::vector<ControlRecord> Records;

private:
    automation::Collection NameIndex;  // name -> index into Records
};

// The parts of a layout line: up to each "," and trimmed of blanks.
std::vector<std::string> SplitLayoutLine(std::string_view text);

struct LayoutLine {
    std::string name;
    std::int32_t left = 0, top = 0, width = 0, height = 0;
};
// A layout line of 5 to 51 parts, the last four whole numbers (parts after the fifth ignored).
// Raises EngineError with a description that names the line otherwise.
LayoutLine ParseLayoutLine(std::string_view text);

}  // namespace tarnwick
