/*
 * Builds the movable text box from a plain text edit, a corner square and the band left free
 * around them. The sizes live in box_, which layOut uses to place the children and the BoxDragging
 * object reads during drags. A drag changes the widget's geometry, and the resize event that
 * follows lays the children out again. Most other properties are passed on to the text edit, and
 * typed or inserted text is cut to the maximum length as the document changes.
 */
#include "controls/draggable_text.h"

#include "controls/box_dragging.h"
#include "controls/control_tree.h"

#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace tarnwick {

namespace {

// Changes a copy of the palette and sets it back, so the widget's other colors stay.
void setColor(QWidget& widget, QPalette::ColorRole role, const QColor& color) {
    QPalette colors = widget.palette();
    colors.setColor(role, color);
    widget.setPalette(colors);
}

}  // namespace

DraggableText::DraggableText(QWidget* parent)
    : QWidget(parent), TheText_(new QPlainTextEdit(this)), Corner_(new QWidget(this)) {
    TheText_->setObjectName("TheText");
    TheText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Set before textChanged is connected, so the initial text does not reach Change.
    TheText_->setPlainText("DraggableText");
    tarnwick::setMousePointer(*TheText_->viewport(), MousePointer::IBeam);
    setBackColor(palette().color(QPalette::Button));
    setForeColor(palette().color(QPalette::ButtonText));
    connect(TheText_, &QPlainTextEdit::textChanged, this, &DraggableText::Change);
    connect(TheText_->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { limitLength(position, added); });

    Corner_->setObjectName("Corner");
    tarnwick::setBackColor(*Corner_, palette().color(QPalette::Highlight));
    tarnwick::setMousePointer(*Corner_, MousePointer::SizeNWSE);
    // Must exist before setDraggable below, which uses it.
    dragging_ = new BoxDragging(*this, *TheText_->viewport(), *Corner_, box_);

    setDraggable(true);
}

QColor DraggableText::BackColor() const { return TheText_->palette().color(QPalette::Base); }
void DraggableText::setBackColor(const QColor& color) { setColor(*TheText_, QPalette::Base, color); }
QString DraggableText::text() const { return TheText_->toPlainText(); }

void DraggableText::setText(const QString& text) {
    // Makes limitLength stand aside, so text set by the program may be longer than the maximum.
    // Change still hears of it.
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
    // No resize event follows a new handle size, so the children are placed anew here.
    layOut();
}

int DraggableText::MinWidth() const { return twipsToPixels(box_.MinWidth); }
// The size limits are only stored: the box keeps its present size until a drag resizes it.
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
    // Setting the position also drops the selection, so a caller sets SelStart first and SelLength
    // after it.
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
    // The start is the anchor. With 10 characters and start 7, a length of 8 selects up to 10;
    // with start 5, a length of -2 selects 3 to 5, and SelStart then reads 3.
    cursor.setPosition(std::clamp(start + length, 0, static_cast<int>(text().size())), QTextCursor::KeepAnchor);
    TheText_->setTextCursor(cursor);
}

QString DraggableText::SelText() const {
    // Qt marks line breaks in selected text with the paragraph separator character, not a newline.
    return TheText_->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Replaces the selection, or inserts at the cursor if there is none. Unlike setText, it is subject
// to the maximum length.
void DraggableText::setSelText(const QString& text) { TheText_->textCursor().insertText(text); }

bool DraggableText::Draggable() const { return dragging_->enabled(); }

void DraggableText::setDraggable(bool draggable) {
    dragging_->setEnabled(draggable);
    Corner_->setVisible(draggable);
    tarnwick::setMousePointer(*this, draggable ? MousePointer::SizeAll : MousePointer::Arrow);
    // When dragging is off, the band takes the parent's window color and blends in; without a
    // parent it stays dark.
    const QColor band = draggable || !parentWidget() ? palette().color(QPalette::Dark)
                                                     : parentWidget()->palette().color(QPalette::Window);
    tarnwick::setBackColor(*this, band);
}

void DraggableText::limitLength(int position, int added) {
    if (settingText_ || maxLength_ <= 0) return;
    // The document's count includes its closing paragraph separator, hence the 1 taken off.
    const int excess = TheText_->document()->characterCount() - 1 - maxLength_;
    if (excess <= 0 || added <= 0) return;
    // Removing text reports another change, and the flag makes that nested call return at once.
    const QScopedValueRollback<bool> trimming(settingText_, true);
    QTextCursor cursor(TheText_->document());
    // Cuts the end of what was just inserted, not the end of the text. With a maximum of 10,
    // pasting 5 characters at position 3 into 8 gives an excess of 3, so 5 to 8 is removed and two
    // pasted characters remain. The max keeps older text untouched when the excess is larger than
    // the insertion.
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

// Drags arrive here too, which keeps the corner square at the bottom right while it is being
// pulled.
void DraggableText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

}  // namespace tarnwick
