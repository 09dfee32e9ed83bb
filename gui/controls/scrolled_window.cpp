#include "controls/scrolled_window.h"

#include "controls/control_tree.h"

#include <QScrollBar>

#include <algorithm>

namespace tarnwick {

namespace {

constexpr float kBarThickness = 255;

void showBar(QScrollBar& bar, const ScrollBarPlace& place) {
    if (!place.needed) {
        bar.setValue(0);
        bar.hide();
        return;
    }
    moveInContainer(bar, place.place);
    bar.setRange(0, place.Max);
    bar.setSingleStep(place.SmallChange);
    bar.setPageStep(place.LargeChange);
    bar.show();
}

}  // namespace

ScrolledWindow::ScrolledWindow(QWidget* parent)
    : QFrame(parent),
      HBar_(new QScrollBar(Qt::Horizontal, this)),
      VBar_(new QScrollBar(Qt::Vertical, this)),
      Plug_(new QWidget(this)) {
    HBar_->setObjectName("HBar");
    VBar_->setObjectName("VBar");
    Plug_->setObjectName("Plug");
    Plug_->setAutoFillBackground(true);
    const int thickness = twipsToPixels(kBarThickness);
    HBar_->resize(HBar_->width(), thickness);
    VBar_->resize(thickness, VBar_->height());
    HBar_->hide();
    VBar_->hide();
    Plug_->hide();
    // A click moves the value, a dragged thumb moves it continuously: either scrolls at once.
    connect(HBar_, &QScrollBar::valueChanged, this, &ScrolledWindow::applyScroll);
    connect(VBar_, &QScrollBar::valueChanged, this, &ScrolledWindow::applyScroll);
    setBorderStyle(1);
}

void ScrolledWindow::setBorderStyle(std::int16_t style) {
    borderStyle_ = style;
    tarnwick::setBorderStyle(*this, style);
}

std::vector<QWidget*> ScrolledWindow::containedControls() const {
    std::vector<QWidget*> controls = tarnwick::containedControls(*this);
    std::erase_if(controls,
                  [this](const QWidget* control) { return control == HBar_ || control == VBar_ || control == Plug_; });
    return controls;
}

void ScrolledWindow::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Refresh();
}

void ScrolledWindow::Refresh() {
    // The extent is measured at the unscrolled places: the visible controls are moved back by
    // the scroll applied, so a window scrolled to its end keeps its bar.
    const float shiftX = pixelsToTwips(twipsToPixels(applied_.x()));
    const float shiftY = pixelsToTwips(twipsToPixels(applied_.y()));
    std::vector<TwipRect> places;
    for (const QWidget* control : containedControls()) {
        TwipRect place = placeInContainer(*control);
        if (!control->isHidden()) {
            place.left -= shiftX;
            place.top -= shiftY;
        }
        places.push_back(place);
    }
    const TwipRect inner = innerArea(*this);
    const ScrollLayout layout = ArrangeScrollBars(places, inner.width, inner.height, placeInContainer(*HBar_).height,
                                                  placeInContainer(*VBar_).width);
    showBar(*HBar_, layout.horizontal);
    showBar(*VBar_, layout.vertical);
    if (layout.plugNeeded) {
        moveInContainer(*Plug_, layout.plug);
        Plug_->show();
    } else {
        Plug_->hide();
    }
    HBar_->raise();
    VBar_->raise();
    Plug_->raise();
    applyScroll();
}

void ScrolledWindow::applyScroll() {
    const QPoint before(twipsToPixels(applied_.x()), twipsToPixels(applied_.y()));
    applied_.Apply(HBar_->value(), VBar_->value());
    // Moved by whole pixels from where the last scroll left them, so scrolling back to 0
    // brings every control back exactly.
    const QPoint shift = QPoint(twipsToPixels(applied_.x()), twipsToPixels(applied_.y())) - before;
    if (shift.isNull()) return;
    for (QWidget* control : containedControls())
        if (!control->isHidden()) control->move(control->pos() + shift);
}

}  // namespace tarnwick
