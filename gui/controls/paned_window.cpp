/*
 * Wraps PaneLayout in a Qt widget: it collects the Tags, places and visibility of the child
 * controls, converts pixels to twips, and moves the controls to the rects that come back. Changes
 * to children or Tags lead to LoadPanes, while changes of size or visibility need just
 * ArrangePanes. paneControls_ and the layout's Panes share one index, pane number less 1, and
 * LoadPanes rebuilds both together. Mouse events refresh the pane places first and then run the
 * drag on the layout.
 */
#include "controls/paned_window.h"

#include "controls/control_tree.h"

#include <QChildEvent>
#include <QDynamicPropertyChangeEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

namespace tarnwick {

PanedWindow::PanedWindow(QWidget* parent) : QFrame(parent) {
    // Without tracking, Qt sends moves only while a button is down, and the pointer would not
    // change when it passes over a sash.
    setMouseTracking(true);
    setBackColor(palette().color(QPalette::Button));
    setBorderStyle(0);
}

QColor PanedWindow::BackColor() const { return backColor(*this); }

void PanedWindow::setBackColor(const QColor& color) { tarnwick::setBackColor(*this, color); }

// The frame takes its width from contentsRect, the area that ArrangePanes shares out, so the panes
// are arranged again.
void PanedWindow::setBorderStyle(std::int16_t style) {
    borderStyle_ = style;
    tarnwick::setBorderStyle(*this, style);
    ArrangePanes();
}

void PanedWindow::setSashSize(std::int16_t twips) {
    layout_.SashSize = twips;
    ArrangePanes();
}

void PanedWindow::setVertical(bool vertical) {
    layout_.Vertical = vertical;
    ArrangePanes();
}

void PanedWindow::setLoadControls(bool load) {
    if (load) LoadPanes();
}

QString PanedWindow::GetTagToken(const QWidget& ctl, const QString& token, const QString& dflt) {
    return QString::fromStdString(TagToken(tag(ctl).toStdString(), token.toStdString(), dflt.toStdString()));
}

void PanedWindow::SetTagToken(QWidget& ctl, const QString& token, const QString& value) {
    setTag(ctl, QString::fromStdString(WithTagToken(tag(ctl).toStdString(), token.toStdString(), value.toStdString())));
}

void PanedWindow::Refresh() { ArrangePanes(); }

void PanedWindow::LoadPanes() {
    // Cleared first, so that a reload still queued by schedulePaneReload finds nothing left to do.
    reloadPending_ = false;
    const std::vector<QWidget*> controls = containedControls(*this);
    std::vector<std::string> tags;
    for (const QWidget* control : controls) tags.push_back(tag(*control).toStdString());
    const std::vector<int> numbers = layout_.LoadPanes(tags);
    paneControls_.assign(controls.size(), nullptr);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Controls without a pane number are watched too, because a later Tag change can make them
        // panes. Installing the same filter again on each reload does not make it run twice.
        controls[i]->installEventFilter(this);
        if (numbers[i] > 0) paneControls_[static_cast<std::size_t>(numbers[i]) - 1] = controls[i];
    }
    ArrangePanes();
}

// Several children added or removed in one go share a single reload, which runs once control is
// back in the event loop. With this as its context, the timer does not fire after the container is
// destroyed.
void PanedWindow::schedulePaneReload() {
    if (reloadPending_) return;
    reloadPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (reloadPending_) LoadPanes();
    });
}

// The places and visibility of the pane controls as they stand now.
void PanedWindow::readPaneStates() {
    for (std::size_t i = 0; i < layout_.Panes.size(); ++i) {
        Pane& pane = layout_.Panes[i];
        // The QPointer turns null when its control is deleted, and the record then drops out of
        // the arrangement until the next LoadPanes.
        QWidget* control = i < paneControls_.size() ? paneControls_[i].data() : nullptr;
        pane.present = control != nullptr;
        if (!control) continue;
        // isHidden asks about the control itself: a pane whose window is off screen is not
        // visible, yet keeps its share of the length.
        pane.visible = !control->isHidden();
        pane.rect = placeInContainer(*control);
    }
}

// number counts from 1 and must be within the loaded panes; a number that no control holds is
// passed over.
void PanedWindow::applyPane(int number) {
    QWidget* control = paneControls_[static_cast<std::size_t>(number) - 1];
    if (control) moveInContainer(*control, layout_.Panes[static_cast<std::size_t>(number) - 1].rect);
}

void PanedWindow::ArrangePanes() {
    readPaneStates();
    const QRect inner = contentsRect();
    if (!layout_.ArrangePanes(pixelsToTwips(inner.width()), pixelsToTwips(inner.height()))) return;
    tarnwick::setMousePointer(*this, layout_.SizingPointer());
    for (int number = 1; number <= layout_.PaneCount(); ++number) {
        const Pane& pane = layout_.Panes[static_cast<std::size_t>(number) - 1];
        QWidget* control = paneControls_[static_cast<std::size_t>(number) - 1];
        // A hidden pane keeps its geometry, and readPaneStates offers that size as its current one
        // when it is shown again.
        if (!control || !pane.visible) continue;
        // Panes do not take the sashes' sizing pointer; nested containers and data grids keep their own.
        const bool ownPointer = qobject_cast<PanedWindow*>(control) ||
                                (qobject_cast<QTableView*>(control) && !qobject_cast<QTableWidget*>(control));
        if (!ownPointer) tarnwick::setMousePointer(*control, MousePointer::Arrow);
        applyPane(number);
    }
}

bool PanedWindow::event(QEvent* event) {
    if (event->type() == QEvent::ChildRemoved) {
        // The child is being destroyed or moved away: forget it at once, read the rest later.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        // A child that only moves to another parent still exists, so its QPointer would not clear
        // by itself. Only addresses are compared, since the child may be half destroyed.
        for (QPointer<QWidget>& control : paneControls_)
            if (control.data() == child) control = nullptr;
        schedulePaneReload();
    } else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
        schedulePaneReload();  // the new control is not built yet: its Tag is read once it is
    }
    return QFrame::event(event);
}

bool PanedWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter stays installed on a control that has left, and its events must not rearrange
    // this container.
    if (watched->parent() == this) {
        // These two events tell that the control itself was shown or hidden, not one of its
        // ancestors.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            ArrangePanes();
        } else if (event->type() == QEvent::DynamicPropertyChange &&
                   static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Tag") {
            LoadPanes();
        }
    }
    return QFrame::eventFilter(watched, event);
}

void PanedWindow::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    LoadPanes();
}

void PanedWindow::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    ArrangePanes();
}

QPointF PanedWindow::pointerAt(const QMouseEvent& event) {
    // The layout counts from the inside of the border, the mouse event from the widget's corner.
    const QPointF at = (event.position() - QPointF(contentsRect().topLeft())) * kTwipsPerPixel;
    const QRect inner = contentsRect();
    tarnwick::setMousePointer(*this, layout_.SashPointer(static_cast<float>(at.x()), static_cast<float>(at.y()),
                                                         pixelsToTwips(inner.width()), pixelsToTwips(inner.height())));
    // Drag steps start from the rects in the layout, so these are brought up to date with the
    // controls' real places before BeginDrag, DragSash or EndDrag runs.
    readPaneStates();
    return at;
}

// One step changes no pane but the two beside the sash, so the others are left alone.
void PanedWindow::applyDragStep(bool applied) {
    if (!applied) return;
    applyPane(layout_.SashBefore);
    applyPane(layout_.SashAfter);
}

float PanedWindow::along(QPointF at) const { return static_cast<float>(layout_.Vertical ? at.y() : at.x()); }

void PanedWindow::mousePressEvent(QMouseEvent* event) {
    const QPointF at = pointerAt(*event);
    applyDragStep(layout_.BeginDrag(static_cast<float>(at.x()), static_cast<float>(at.y())));
}

void PanedWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = pointerAt(*event);
    if (layout_.Dragging) applyDragStep(layout_.DragSash(along(at)));
}

void PanedWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = pointerAt(*event);
    applyDragStep(layout_.EndDrag(along(at)));
}

}  // namespace tarnwick
