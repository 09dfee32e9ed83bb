#pragma once
// The drags of the movable text box: a press on a band part of the box moves its left or top
// edge or resizes it by its right or bottom edge, a press in the text drags the whole box (the
// text's pointer turns to an arrow once the mouse moves, or after 200 ms: Timer1), and the
// corner square resizes freely. Only the left and right buttons drag; every drag keeps the box
// inside its parent and within the limits of its DragBox.

#include "controls/drag_box.h"

#include <QObject>
#include <QPointF>

class QTimer;
class QWidget;

namespace tarnwick {

class BoxDragging : public QObject {
public:
    // Watches the mouse on the box, on its text's viewport and on its corner.
    BoxDragging(QWidget& box, QWidget& textViewport, QWidget& corner, const DragBox& geometry);

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool bandMouse(QEvent* event);
    bool textMouse(QEvent* event);
    bool cornerMouse(QEvent* event);
    void moveBy(float dx, float dy);
    void resizeBy(float dw, float dh);
    void showDragPointer();
    void endTextDrag();

    QWidget& box_;
    QWidget& textViewport_;
    QWidget& corner_;
    const DragBox& geometry_;
    QTimer* Timer1_;
    bool enabled_ = true;
    // The drag in progress: of a band part, of the text or of the corner, from a press point.
    Band band_ = Band::None;
    QPointF bandPress_;
    bool textDragging_ = false;
    bool pointerSwapped_ = false;
    MousePointer savedPointer_ = MousePointer::IBeam;
    QPointF textPress_;
    bool cornerDragging_ = false;
    QPointF cornerPress_;
};

}  // namespace tarnwick
