#include "controls/draggable_text.h"

#include "controls/control_tree.h"

#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace tarnwick {

namespace {

QPointF twipPoint(const QMouseEvent& event) { return event.position() * kTwipsPerPixel; }

// Only the left and right buttons drive a drag.
bool dragButtons(const QMouseEvent& event) { return (event.buttons() & (Qt::LeftButton | Qt::RightButton)) != 0; }

void setColor(QWidget& widget, QPalette::ColorRole role, const QColor& color) {
    QPalette colors = widget.palette();
    colors.setColor(role, color);
    widget.setPalette(colors);
}

}  // namespace

DraggableText::DraggableText(QWidget* parent)
    : QWidget(parent), TheText_(new QPlainTextEdit(this)), Corner_(new QWidget(this)), Timer1_(new QTimer(this)) {
    TheText_->setObjectName("TheText");
    TheText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TheText_->setPlainText("DraggableText");
    TheText_->viewport()->installEventFilter(this);
    tarnwick::setMousePointer(*TheText_->viewport(), MousePointer::IBeam);
    setBackColor(palette().color(QPalette::Button));
    setForeColor(palette().color(QPalette::ButtonText));
    connect(TheText_, &QPlainTextEdit::textChanged, this, &DraggableText::Change);
    connect(TheText_->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { limitLength(position, added); });

    Corner_->setObjectName("Corner");
    tarnwick::setBackColor(*Corner_, palette().color(QPalette::Highlight));
    tarnwick::setMousePointer(*Corner_, MousePointer::SizeNWSE);
    Corner_->installEventFilter(this);

    Timer1_->setObjectName("Timer1");
    Timer1_->setInterval(200);
    Timer1_->setSingleShot(true);
    connect(Timer1_, &QTimer::timeout, this, &DraggableText::showDragPointer);

    setDraggable(true);
}

QColor DraggableText::BackColor() const { return TheText_->palette().color(QPalette::Base); }
void DraggableText::setBackColor(const QColor& color) { setColor(*TheText_, QPalette::Base, color); }
QString DraggableText::text() const { return TheText_->toPlainText(); }

void DraggableText::setText(const QString& text) {
    const QScopedValueRollback<bool> setting(settingText_, true);
    TheText_->setPlainText(text);
}

QFont DraggableText::Font() const { return TheText_->font(); }
void DraggableText::setFont(const QFont& font) { TheText_->setFont(font); }
QColor DraggableText::ForeColor() const { return TheText_->palette().color(QPalette::Text); }
void DraggableText::setForeColor(const QColor& color) { setColor(*TheText_, QPalette::Text, color); }
int DraggableText::HandleSize() const { return twipsToPixels(box_.HandleSize); }

void DraggableText::setHandleSize(int pixels) {
    box_.HandleSize = pixelsToTwips(std::max(pixels, 0));
    layOut();
}

int DraggableText::MinWidth() const { return twipsToPixels(box_.MinWidth); }
void DraggableText::setMinWidth(int pixels) { box_.MinWidth = pixelsToTwips(pixels); }
int DraggableText::MaxWidth() const { return twipsToPixels(box_.MaxWidth); }
void DraggableText::setMaxWidth(int pixels) { box_.MaxWidth = pixelsToTwips(pixels); }
int DraggableText::MinHeight() const { return twipsToPixels(box_.MinHeight); }
void DraggableText::setMinHeight(int pixels) { box_.MinHeight = pixelsToTwips(pixels); }
int DraggableText::MaxHeight() const { return twipsToPixels(box_.MaxHeight); }
void DraggableText::setMaxHeight(int pixels) { box_.MaxHeight = pixelsToTwips(pixels); }
bool DraggableText::locked() const { return TheText_->isReadOnly(); }
void DraggableText::setLocked(bool locked) { TheText_->setReadOnly(locked); }

int DraggableText::SelStart() const { return TheText_->textCursor().selectionStart(); }

void DraggableText::setSelStart(int start) {
    QTextCursor cursor = TheText_->textCursor();
    cursor.setPosition(std::clamp(start, 0, static_cast<int>(text().size())));
    TheText_->setTextCursor(cursor);
}

int DraggableText::SelLength() const {
    const QTextCursor cursor = TheText_->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void DraggableText::setSelLength(int length) {
    QTextCursor cursor = TheText_->textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + length, 0, static_cast<int>(text().size())), QTextCursor::KeepAnchor);
    TheText_->setTextCursor(cursor);
}

QString DraggableText::SelText() const {
    return TheText_->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void DraggableText::setSelText(const QString& text) { TheText_->textCursor().insertText(text); }

void DraggableText::setDraggable(bool draggable) {
    draggable_ = draggable;
    Corner_->setVisible(draggable);
    tarnwick::setMousePointer(*this, draggable ? MousePointer::SizeAll : MousePointer::Arrow);
    const QColor band = draggable || !parentWidget() ? palette().color(QPalette::Dark)
                                                     : parentWidget()->palette().color(QPalette::Window);
    tarnwick::setBackColor(*this, band);
}

void DraggableText::limitLength(int position, int added) {
    if (settingText_ || maxLength_ <= 0) return;
    const int excess = TheText_->document()->characterCount() - 1 - maxLength_;
    if (excess <= 0 || added <= 0) return;
    const QScopedValueRollback<bool> trimming(settingText_, true);
    QTextCursor cursor(TheText_->document());
    cursor.setPosition(std::max(position, position + added - excess));
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void DraggableText::layOut() {
    const DragBoxLayout layout = box_.Layout(pixelsToTwips(width()), pixelsToTwips(height()));
    setTwipGeometry(*TheText_, layout.text);
    setTwipGeometry(*Corner_, layout.corner);
    Corner_->raise();
}

void DraggableText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void DraggableText::moveBy(float dx, float dy) {
    if (!parentWidget()) return;
    const TwipRect parent = innerArea(*parentWidget());
    moveInContainer(*this, box_.Move(placeInContainer(*this), dx, dy, parent.width, parent.height));
}

void DraggableText::resizeBy(float dw, float dh) {
    if (!parentWidget()) return;
    const TwipRect parent = innerArea(*parentWidget());
    moveInContainer(*this, box_.Resize(placeInContainer(*this), dw, dh, parent.width, parent.height));
}

void DraggableText::mousePressEvent(QMouseEvent* event) {
    if (!draggable_) return;
    bandPress_ = twipPoint(*event);
    band_ = box_.BandAt(static_cast<float>(bandPress_.x()), static_cast<float>(bandPress_.y()),
                        pixelsToTwips(width()), pixelsToTwips(height()));
}

void DraggableText::mouseMoveEvent(QMouseEvent* event) {
    if (!dragButtons(*event) || bandPress_.isNull() || band_ == Band::None) return;
    const QPointF at = twipPoint(*event);
    const auto dx = static_cast<float>(at.x() - bandPress_.x());
    const auto dy = static_cast<float>(at.y() - bandPress_.y());
    switch (band_) {
    case Band::Left:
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
        bandPress_.setX(step >= 0 ? pixelsToTwips(width()) : at.x());
        break;
    }
    case Band::Bottom: {
        const float step = std::min(dy, 20.0f);
        resizeBy(0, step);
        bandPress_.setY(step >= 0 ? pixelsToTwips(height()) : at.y());
        break;
    }
    case Band::None: break;
    }
}

void DraggableText::mouseReleaseEvent(QMouseEvent*) {
    band_ = Band::None;
    bandPress_ = {};
}

bool DraggableText::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TheText_->viewport()) return textMouse(event);
    if (watched == Corner_) return cornerMouse(event);
    return QWidget::eventFilter(watched, event);
}

// A press in the text drags the whole box; the text box still sees the mouse.
bool DraggableText::textMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (draggable_) {
            textDragging_ = true;
            textPress_ = twipPoint(*static_cast<QMouseEvent*>(event));
            Timer1_->start();
        }
        break;
    case QEvent::MouseMove: {
        const auto& mouse = *static_cast<QMouseEvent*>(event);
        if (!textDragging_ || !dragButtons(mouse)) break;
        const QPointF at = twipPoint(mouse);
        if (at != textPress_) showDragPointer();
        moveBy(static_cast<float>(at.x() - textPress_.x()), static_cast<float>(at.y() - textPress_.y()));
        break;
    }
    case QEvent::MouseButtonRelease: endTextDrag(); break;
    default: break;
    }
    return false;
}

bool DraggableText::cornerMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        cornerDragging_ = draggable_;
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

void DraggableText::showDragPointer() {
    Timer1_->stop();
    if (pointerSwapped_ || !textDragging_) return;
    savedPointer_ = mousePointer(*TheText_->viewport());
    tarnwick::setMousePointer(*TheText_->viewport(), MousePointer::Arrow);
    pointerSwapped_ = true;
}

void DraggableText::endTextDrag() {
    textDragging_ = false;
    Timer1_->stop();
    if (pointerSwapped_) tarnwick::setMousePointer(*TheText_->viewport(), savedPointer_);
    pointerSwapped_ = false;
}

}  // namespace tarnwick
