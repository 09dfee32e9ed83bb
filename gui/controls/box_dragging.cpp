/*
 * Turns mouse events of three widgets into moves and resizes of one box. The event filter hands
 * each event to the handler of the widget it came from; a press stores the point in twips, and
 * later moves apply the distance from it. All changes go through moveBy and resizeBy, which let
 * the DragBox limit the new rectangle before it is set. Band and corner handlers consume their
 * mouse events, while the text handler lets them through.
 */
#include "controls/box_dragging.h"

#include "controls/control_tree.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tarnwick {
namespace {

// The point is relative to the widget that got the event, so it shifts when that widget moves with
// the box.
QPointF twipPoint(const QMouseEvent& event) { return event.position() * kTwipsPerPixel; }

// Only the left and right buttons drive a drag.
bool dragButtons(const QMouseEvent& event) { return (event.buttons() & (Qt::LeftButton | Qt::RightButton)) != 0; }

}  // namespace

// The box owns both this object and the timer. The geometry is kept by reference, so limits
// changed later apply from the next drag step on.
BoxDragging::BoxDragging(QWidget& box, QWidget& textViewport, QWidget& corner, const DragBox& geometry)
    : QObject(&box),
      box_(box),
      textViewport_(textViewport),
      corner_(corner),
      geometry_(geometry),
      Timer1_(new QTimer(&box)) {
    Timer1_->setObjectName("Timer1");
    Timer1_->setInterval(200);
    Timer1_->setSingleShot(true);
    connect(Timer1_, &QTimer::timeout, this, &BoxDragging::showDragPointer);
    textViewport_.installEventFilter(this);
    corner_.installEventFilter(this);
    box_.installEventFilter(this);
}

bool BoxDragging::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &textViewport_) return textMouse(event);
    if (watched == &corner_) return cornerMouse(event);
    if (watched == &box_) return bandMouse(event);
    return false;
}

// The box's own mouse events end here: the band drags them.
bool BoxDragging::bandMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {  // a double click presses too
        if (!enabled_) return true;
        bandPress_ = twipPoint(*static_cast<QMouseEvent*>(event));
        band_ = geometry_.BandAt(static_cast<float>(bandPress_.x()), static_cast<float>(bandPress_.y()),
                                 pixelsToTwips(box_.width()), pixelsToTwips(box_.height()));
        return true;
    }
    // Only a mouse move gets past this switch; the other cases return.
    case QEvent::MouseMove: break;
    case QEvent::MouseButtonRelease:
        band_ = Band::None;
        bandPress_ = {};
        return true;
    default: return false;
    }
    const auto& mouse = *static_cast<QMouseEvent*>(event);
    if (!dragButtons(mouse) || bandPress_.isNull() || band_ == Band::None) return true;
    const QPointF at = twipPoint(mouse);
    const auto dx = static_cast<float>(at.x() - bandPress_.x());
    const auto dy = static_cast<float>(at.y() - bandPress_.y());
    switch (band_) {
    case Band::Left:
        // Moving comes first because Resize caps the width at the parent's right edge. With a
        // parent 3000 wide and a box at 1000 that is 2000 wide, dx = -100 moves it to 900 and then
        // allows 2100; resizing first would stay at 2000. The press point needs no update, since
        // the box's own origin moves along with the edge.
        moveBy(dx, 0);
        resizeBy(-dx, 0);
        break;
    case Band::Top:
        moveBy(0, dy);
        resizeBy(0, -dy);
        break;
    case Band::Right: {
        // The right edge follows the mouse outward by at most 20 twips a move, inward at once.
        const float step = std::min(dx, 20.0f);
        resizeBy(step, 0);
        // Resizing on the right leaves the box's origin in place, so the press point must be
        // renewed or the same distance would be added again at the next move. After growth it is
        // the new right edge, so a mouse further out keeps pulling; after shrinking it is the
        // mouse.
        bandPress_.setX(step >= 0 ? pixelsToTwips(box_.width()) : at.x());
        break;
    }
    case Band::Bottom: {
        const float step = std::min(dy, 20.0f);
        resizeBy(0, step);
        bandPress_.setY(step >= 0 ? pixelsToTwips(box_.height()) : at.y());
        break;
    }
    case Band::None: break;
    }
    return true;
}

// A press in the text drags the whole box; the text box still sees the mouse.
bool BoxDragging::textMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (enabled_) {
            textDragging_ = true;
            textPress_ = twipPoint(*static_cast<QMouseEvent*>(event));
            Timer1_->start();
        }
        break;
    case QEvent::MouseMove: {
        const auto& mouse = *static_cast<QMouseEvent*>(event);
        if (!textDragging_ || !dragButtons(mouse)) break;
        const QPointF at = twipPoint(mouse);
        // A move event without any distance leaves the pointer to the timer.
        if (at != textPress_) showDragPointer();
        moveBy(static_cast<float>(at.x() - textPress_.x()), static_cast<float>(at.y() - textPress_.y()));
        break;
    }
    case QEvent::MouseButtonRelease: endTextDrag(); break;
    default: break;
    }
    return false;
}

// The press point stays fixed during the drag: the corner travels with the bottom right of the
// box, so each move measures only what is still to be made up.
bool BoxDragging::cornerMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        cornerDragging_ = enabled_;
        cornerPress_ = twipPoint(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove: {
        const auto& mouse = *static_cast<QMouseEvent*>(event);
        if (!cornerDragging_ || !dragButtons(mouse)) return true;
        const QPointF at = twipPoint(mouse);
        resizeBy(static_cast<float>(at.x() - cornerPress_.x()), static_cast<float>(at.y() - cornerPress_.y()));
        return true;
    }
    case QEvent::MouseButtonRelease: cornerDragging_ = false; return true;
    default: return false;
    }
}

// Without a parent there is no area to keep the box in, and nothing moves.
void BoxDragging::moveBy(float dx, float dy) {
    if (!box_.parentWidget()) return;
    const TwipRect parent = innerArea(*box_.parentWidget());
    moveInContainer(box_, geometry_.Move(placeInContainer(box_), dx, dy, parent.width, parent.height));
}

void BoxDragging::resizeBy(float dw, float dh) {
    if (!box_.parentWidget()) return;
    const TwipRect parent = innerArea(*box_.parentWidget());
    moveInContainer(box_, geometry_.Resize(placeInContainer(box_), dw, dh, parent.width, parent.height));
}

void BoxDragging::showDragPointer() {
    Timer1_->stop();
    // Both the timer and the mouse move lead here; a second pass would save the arrow as the
    // pointer to restore.
    if (pointerSwapped_ || !textDragging_) return;
    savedPointer_ = mousePointer(textViewport_);
    setMousePointer(textViewport_, MousePointer::Arrow);
    pointerSwapped_ = true;
}

void BoxDragging::endTextDrag() {
    textDragging_ = false;
    Timer1_->stop();
    // Restored only after a swap, since otherwise savedPointer_ may hold a value from an earlier
    // drag.
    if (pointerSwapped_) setMousePointer(textViewport_, savedPointer_);
    pointerSwapped_ = false;
}

}  // namespace tarnwick
