/*
 * Keeps the controls inside a frame in proportion as it is resized. Their places are recorded
 * once, by Init after it has applied its layout lines or else by the first show, together with the
 * inner size they belong to. After that a resize, show, border change, new scale factor or Refresh
 * can lead to Relayout, which asks layout_ for the new place of each recorded control and moves
 * it, going down into frames and handing tab controls to the TabsResizer. Records are found by
 * object name.
 */
#include "controls/stretchable.h"

#include "controls/control_tree.h"

#include "automation/engine_error.h"
#include "automation/vb_text.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// A line control's end points: the two ends of its middle line.
LineEnds lineEndsOf(const QFrame& line, const TwipRect& place) {
    // A horizontal line at left 100, top 200, 1000 wide and 20 high runs from (100, 210) to (1100,
    // 210).
    if (line.frameShape() == QFrame::HLine) {
        const float y = place.top + place.height / 2;
        return {place.left, y, place.right(), y};
    }
    const float x = place.left + place.width / 2;
    return {x, place.top, x, place.bottom()};
}

// The line control placed on its new end points, its thickness kept.
TwipRect lineRect(const QFrame& line, const LineEnds& ends, const TwipRect& current) {
    // Reverses lineEndsOf. The ends may come in either order, so the smaller one gives the edge
    // and the absolute difference the length.
    if (line.frameShape() == QFrame::HLine)
        return {std::min(ends.x1, ends.x2), ends.y1 - current.height / 2, std::fabs(ends.x2 - ends.x1), current.height};
    return {ends.x1 - current.width / 2, std::min(ends.y1, ends.y2), current.width, std::fabs(ends.y2 - ends.y1)};
}

QWidget* controlNamed(QWidget& window, const std::string& name) {
    for (QWidget* control : window.findChildren<QWidget*>())
        if (automation::equalsNoCase(control->objectName().toStdString(), name)) return control;
    return nullptr;
}

}  // namespace

Stretchable::Stretchable(ui::UserInterface& userInterface, QWidget* parent)
    : QFrame(parent), userInterface_(userInterface) {
    setBackColor(palette().color(QPalette::Button));
    tarnwick::setBorderStyle(*this, borderStyle_);
}

Stretchable::~Stretchable() = default;

QColor Stretchable::BackColor() const { return backColor(*this); }

void Stretchable::setBackColor(const QColor& color) { tarnwick::setBackColor(*this, color); }

void Stretchable::setBorderStyle(std::int16_t style) {
    borderStyle_ = style;
    tarnwick::setBorderStyle(*this, style);
    Relayout();
}

void Stretchable::setScaleFactorWidth(float factor) {
    if (factor == scaleFactorWidth_) return;
    scaleFactorWidth_ = factor;
    Relayout();
}

void Stretchable::setScaleFactorHeight(float factor) {
    if (factor == scaleFactorHeight_) return;
    scaleFactorHeight_ = factor;
    Relayout();
}

void Stretchable::SetScaleFactors(float widthFactor, float heightFactor) {
    if (widthFactor == scaleFactorWidth_ && heightFactor == scaleFactorHeight_) return;
    scaleFactorWidth_ = widthFactor;
    scaleFactorHeight_ = heightFactor;
    Relayout();
}

void Stretchable::Refresh() { Relayout(); }

TabsResizer& Stretchable::tabRelayout() {
    if (!TabRelayout_) TabRelayout_ = std::make_unique<TabsResizer>();
    return *TabRelayout_;
}

// Applies the lines in order, then records the result against swidth and sheight. A line that
// fails is reported and ends the work: earlier lines stay applied and nothing is recorded here,
// which leaves the recording to the first show. A later call moves controls again but keeps the
// existing records.
void Stretchable::Init(const std::vector<std::string>& lines, std::int32_t swidth, std::int32_t sheight) {
    const std::vector<QWidget*> contained = containedControls(*this);
    if (contained.empty()) {
        userInterface_.message("The layout container holds no control to find its window by.");
        return;
    }
    // Names are looked up in the whole window, so a line can also place a control outside this
    // container.
    QWidget& window = *contained.front()->window();
    for (const std::string& line : lines) {
        try {
            applyLayoutLine(window, line);
        } catch (const automation::EngineError& error) {
            userInterface_.message(error.description());
            return;
        }
    }
    if (!recorded_) recordAll(static_cast<float>(swidth), static_cast<float>(sheight));
}

void Stretchable::applyLayoutLine(QWidget& window, const std::string& text) {
    const LayoutLine line = ParseLayoutLine(text);
    QWidget* control = controlNamed(window, line.name);
    if (!control)
        automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall,
                                      "Layout line \"" + text + "\" names no control of the window.");
    // Starts from the present place, which leaves a combo box its own height. A left of -74000 on
    // a tab page becomes 1000.
    TwipRect place = placeInContainer(*control);
    // A tab control keeps the controls of the pages not showing 75000 twips to the left.
    place.left = static_cast<float>(tabControlOf(*control) && line.left < -70000 ? line.left + 75000 : line.left);
    place.top = static_cast<float>(line.top);
    place.width = static_cast<float>(line.width);
    if (controlKind(*control) != ControlKind::ComboBox) place.height = static_cast<float>(line.height);
    moveInContainer(*control, place);
}

void Stretchable::recordAll(float baseWidth, float baseHeight) {
    recorded_ = true;
    layout_ = ProportionalLayout{};
    layout_.BaseWidth = baseWidth;
    layout_.BaseHeight = baseHeight;
    for (QWidget* control : containedControls(*this)) {
        try {
            RecordControl(*control);
        } catch (const automation::EngineError&) {
            // A control that cannot be recorded (a second control of one name) keeps its place.
        }
    }
}

void Stretchable::RecordControl(QWidget& ctl) {
    const ControlKind kind = controlKind(ctl);
    const bool whole = tag(ctl) == "WHOLE";
    const TwipRect place = placeInContainer(ctl);
    const LineEnds ends = kind == ControlKind::Line ? lineEndsOf(static_cast<QFrame&>(ctl), place) : LineEnds{};
    // Added before the children are visited: if the name is taken, the error leaves a frame's
    // children unrecorded too.
    layout_.Add(ctl.objectName().toStdString(), layout_.RecordControl(kind, whole, place, ends));

    if (kind == ControlKind::Frame) {
        const std::vector<QWidget*> children = GetChildren(ctl);
        const float baseWidth = layout_.BaseWidth;
        const float baseHeight = layout_.BaseHeight;
        if (whole) {
            // Children of a WHOLE frame are recorded against the frame: in one 3000 wide,
            // BaseWidth is 3000 for them, not the container's width.
            layout_.BaseWidth = place.width;
            layout_.BaseHeight = place.height;
        }
        for (QWidget* child : children) {
            try {
                RecordControl(*child);
            } catch (const automation::EngineError&) {
            }
        }
        layout_.BaseWidth = baseWidth;
        layout_.BaseHeight = baseHeight;
    }
    if (kind == ControlKind::TabControl) tabRelayout().Init(ctl);
}

void Stretchable::Relayout() {
    if (!recorded_) return;
    update();
    for (QWidget* control : containedControls(*this)) {
        // isHidden() tells only of a control hidden itself, so controls are placed even while the
        // container is not visible.
        if (control->isHidden()) continue;  // a hidden control keeps its place until it shows
        try {
            RelayoutControl(*control, 0, 0);
        } catch (const automation::EngineError&) {
        }
    }
}

void Stretchable::RelayoutControl(QWidget& ctl, float pw, float ph) {
    const ControlRecord* record = layout_.Find(ctl.objectName().toStdString());
    if (!record) return;
    const QRect inner = contentsRect();
    const ControlKind kind = controlKind(ctl);
    // The present inner size is passed in, not the scale factors; pw and ph are 0 at the top level
    // and the parent frame's new size below it.
    const Placement placement =
        layout_.RelayoutControl(*record, kind, pixelsToTwips(inner.width()), pixelsToTwips(inner.height()), pw, ph);
    const TwipRect current = placeInContainer(ctl);
    TwipRect place = placement.rect;
    if (placement.kind == Placement::Kind::Line) place = lineRect(static_cast<QFrame&>(ctl), placement.line, current);
    if (placement.kind == Placement::Kind::RectKeepHeight) place.height = current.height;
    moveInContainer(ctl, place);

    // Follows the frame's own move because the children are placed by its new size.
    if (kind == ControlKind::Frame)
        for (QWidget* child : GetChildren(ctl)) RelayoutControl(*child, place.width, place.height);
    if (kind == ControlKind::TabControl) tabRelayout().DoResize(ctl);
}

void Stretchable::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (!recorded_) {
        const QRect inner = contentsRect();
        recordAll(pixelsToTwips(inner.width()), pixelsToTwips(inner.height()));
    }
    // Runs on later shows too, so controls that were hidden during the last layout and are shown
    // by now get their places.
    Relayout();
}

void Stretchable::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Without a recorded base width there is nothing to scale by.
    if (layout_.BaseWidth < 1) return;
    if (window()->isMinimized()) return;
    const QRect inner = contentsRect();
    // An inner width of 9000 over a base of 6000 gives 1.5. Resize is emitted even when the
    // factors did not change.
    SetScaleFactors(pixelsToTwips(inner.width()) / layout_.BaseWidth,
                    pixelsToTwips(inner.height()) / layout_.BaseHeight);
    emit Resize();
}

// A release outside the frame gives no Click. Qt sends a release before and after a double click,
// so listeners get Click, DblClick, Click.
void Stretchable::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint())) emit Click();
}

void Stretchable::mouseDoubleClickEvent(QMouseEvent* event) {
    QFrame::mouseDoubleClickEvent(event);
    emit DblClick();
}

}  // namespace tarnwick
