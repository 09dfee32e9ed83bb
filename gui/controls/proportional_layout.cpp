/*
 * Keeps controls in proportion to their container: RecordControl divides a place by the base size,
 * and RelayoutControl multiplies the fractions by a new size and adapts the result to the kind of
 * control. BaseWidth and BaseHeight must be set, and not zero, before either is called. Add and
 * Find keep the records by name. Apart from that, ParseLayoutLine reads a named place from text
 * and raises an error that quotes the line when it cannot.
 */
#include "controls/proportional_layout.h"

#include "automation/engine_error.h"
#include "automation/variant.h"
#include "automation/vb_text.h"

#include <algorithm>

namespace tarnwick {

ControlRecord ProportionalLayout::RecordControl(ControlKind kind, bool whole, const TwipRect& place,
                                                const LineEnds& line) const {
    ControlRecord record;
    // Tested before the kind, so a WHOLE line control is recorded as a rectangle too. Its left and
    // top fractions and original sizes stay 0.
    if (whole) {
        record.WidthRatio = 1;
        record.HeightRatio = 1;
        record.Whole = true;
    } else if (kind == ControlKind::Line) {
        record.X1Ratio = line.x1 / BaseWidth;
        record.Y1Ratio = line.y1 / BaseHeight;
        record.X2Ratio = line.x2 / BaseWidth;
        record.Y2Ratio = line.y2 / BaseHeight;
    } else {
        // With a base width of 6000, a control at 1500 that is 3000 wide gets the fractions 0.25
        // and 0.5.
        record.LeftRatio = place.left / BaseWidth;
        record.TopRatio = place.top / BaseHeight;
        record.WidthRatio = place.width / BaseWidth;
        record.OrigWidth = place.width;
        record.HeightRatio = place.height / BaseHeight;
        record.OrigHeight = place.height;
    }
    return record;
}

Placement ProportionalLayout::RelayoutControl(const ControlRecord& r, ControlKind kind, float SW, float SH, float pw,
                                              float ph) const {
    // Half of what the original size would gain by scaling; it centres controls that keep their
    // size. Base width 6000, new width 12000, control at 1500 and 1000 wide: L is 3000 and CX 500,
    // so it goes to 3500 and its centre, 4000, is that of the scaled place 3000 to 5000.
    const float CX = (SW / BaseWidth - 1) * (r.OrigWidth / 2);
    const float CY = (SH / BaseHeight - 1) * (r.OrigHeight / 2);
    const float L = SW * r.LeftRatio;
    const float T = SH * r.TopRatio;
    float W = SW * r.WidthRatio;
    float H = SH * r.HeightRatio;
    const bool inFrame = pw > 0;
    // The W and H adjusted here reach only WHOLE controls and the default case; the other kinds
    // work from the ratios again. With pw 5000, L 3000 and W 2500, the width is cut to 1980, which
    // leaves 20 at the right.
    if (inFrame) {
        if (static_cast<float>(L + W + 20) > pw) W = pw - L - 20;
        if (W < 0) W = 0;
        if (W < 1845) W = 1900;
        if (static_cast<float>(T + H + 20) > ph) H = ph - T - 20;
        if (H < 0) H = 0;
    }

    Placement placement;
    if (r.Whole && kind != ControlKind::Frame) {
        // A "WHOLE" control fills its container whatever its kind.
        placement.rect = {L, T, W, H};
        return placement;
    }
    switch (kind) {
    case ControlKind::Line:
        placement.kind = Placement::Kind::Line;
        placement.line = {SW * r.X1Ratio, SH * r.Y1Ratio, SW * r.X2Ratio, SH * r.Y2Ratio};
        break;
    case ControlKind::Label:
    case ControlKind::CommandButton:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton: {
        // CX and CY are negative when the container shrinks and could push the control out at the
        // left or top. At base 6000 and new width 1200 the control above comes to 300 - 400 = -100
        // and is held at the limit.
        const float least = inFrame ? 10.0f : 0.0f;
        placement.rect = {std::max(SW * r.LeftRatio + CX, least), std::max(SH * r.TopRatio + CY, least), r.OrigWidth,
                          r.OrigHeight};
        break;
    }
    // Scroll bars stretch along their direction and keep their original thickness.
    case ControlKind::HScrollBar: placement.rect = {L, T, SW * r.WidthRatio, r.OrigHeight}; break;
    case ControlKind::VScrollBar: placement.rect = {L, T, r.OrigWidth, SH * r.HeightRatio}; break;
    case ControlKind::Frame: placement.rect = {L, T, SW * r.WidthRatio, SH * r.HeightRatio}; break;
    case ControlKind::ComboBox:
        placement.kind = Placement::Kind::RectKeepHeight;
        placement.rect = {L, T, SW * r.WidthRatio, 0};
        break;
    default: placement.rect = {L, T, W, H}; break;
    }
    return placement;
}

void ProportionalLayout::Add(const std::string& name, const ControlRecord& record) {
    // The index is the position that push_back fills next. Registering the name first means that a
    // refused name leaves Records as it was.
    NameIndex.add(automation::Variant(static_cast<std::int32_t>(Records.size())), name);
    Records.push_back(record);
}

// The pointer leads into the Records vector, so a later Add can invalidate it.
const ControlRecord* ProportionalLayout::Find(std::string_view name) const {
    if (!NameIndex.contains(name)) return nullptr;
    return &Records[static_cast<std::size_t>(NameIndex.item(name).toInt32())];
}

std::vector<std::string> SplitLayoutLine(std::string_view text) {
    std::vector<std::string> parts;
    for (const std::string& part : automation::Split(text, ",")) parts.push_back(automation::Trim(part));
    if (text.empty()) parts.emplace_back();
    return parts;
}

namespace {

[[noreturn]] void raiseBadLine(std::string_view text, const std::string& problem) {
    automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall,
                                  "Layout line \"" + std::string(text) + "\" " + problem);
}

// text is the whole line and serves only the error message, which would otherwise not tell where
// the bad part stands.
std::int32_t wholeNumberOf(std::string_view text, const std::string& part) {
    try {
        return automation::Variant(part).toInt32();
    } catch (const automation::EngineError&) {
        raiseBadLine(text, "has \"" + part + "\" where a number of twips belongs.");
    }
}

}  // namespace

LayoutLine ParseLayoutLine(std::string_view text) {
    const std::vector<std::string> parts = SplitLayoutLine(text);
    // Must precede the indexing below, which reads parts 0 to 4.
    if (parts.size() < 5 || parts.size() > 51)
        raiseBadLine(text, "has " + std::to_string(parts.size()) + " parts; it needs a name and four numbers.");
    // "DBO_AliasCombo, 0, 240, 3135, 315" gives left 0, top 240, width 3135 and height 315. A
    // braced list is evaluated from left to right, so the first bad number is the one reported.
    return {parts[0], wholeNumberOf(text, parts[1]), wholeNumberOf(text, parts[2]), wholeNumberOf(text, parts[3]),
            wholeNumberOf(text, parts[4])};
}

}  // namespace tarnwick
