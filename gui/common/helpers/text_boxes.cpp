#include "common/helpers/text_boxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace tarnwick {
namespace {

// The line edit of a line edit or of an editable combo box (which hands it out as writable).
QLineEdit* lineEditOf(QWidget& control) {
    if (auto* edit = qobject_cast<QLineEdit*>(&control)) return edit;
    if (auto* combo = qobject_cast<QComboBox*>(&control)) return combo->lineEdit();
    return nullptr;
}

const QLineEdit* lineEditOf(const QWidget& control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(&control)) return edit;
    if (auto* combo = qobject_cast<const QComboBox*>(&control)) return combo->lineEdit();
    return nullptr;
}

// A block holds at most this many lines or characters: a block is laid out whole when any of
// its lines is shown.
constexpr int kLinesPerBlock = 100;
constexpr qsizetype kCharactersPerBlock = 8192;

}  // namespace

QString widgetText(const std::string& text) {
    QString widget = QString::fromStdString(text);
    if (!widget.contains(QLatin1Char('\r'))) return widget;
    // Each CR LF becomes LF, in place: a long report is not searched and copied again.
    QChar* to = widget.data();
    const QChar* const end = to + widget.size();
    for (const QChar* from = to; from != end; ++from) {
        if (*from == QLatin1Char('\r') && from + 1 != end && from[1] == QLatin1Char('\n')) continue;
        *to++ = *from;
    }
    widget.truncate(to - widget.data());
    return widget;
}

bool isTextBox(const QWidget& control) {
    return lineEditOf(control) || qobject_cast<const QPlainTextEdit*>(&control) ||
           qobject_cast<const QTextEdit*>(&control);
}

QString textBoxText(const QWidget& control) {
    if (const QLineEdit* edit = lineEditOf(control)) return edit->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(&control)) return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(&control)) return rich->toPlainText();
    return {};
}

QString selectedText(const QWidget& control) {
    if (const QLineEdit* edit = lineEditOf(control)) return edit->selectedText();
    QString selected;
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(&control))
        selected = plain->textCursor().selectedText();
    else if (auto* rich = qobject_cast<const QTextEdit*>(&control))
        selected = rich->textCursor().selectedText();
    // the text cursor marks paragraph ends with U+2029
    return selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void setTextBoxText(QWidget& control, const QString& text) {
    if (QLineEdit* edit = lineEditOf(control))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&control))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(&control))
        rich->setPlainText(text);
}

void insertAtCaret(QWidget& control, const QString& text) {
    if (QLineEdit* edit = lineEditOf(control))
        edit->insert(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&control))
        plain->insertPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(&control))
        rich->insertPlainText(text);
}

void appendInBlocks(QPlainTextEdit& box, QString text, bool afterLineBreak) {
    QTextCursor caret(box.document());
    caret.movePosition(QTextCursor::End);
    // The lines and characters of the block the text goes on from.
    const QString last = caret.block().text();
    int lines = static_cast<int>(last.count(QChar::LineSeparator)) + 1;
    qsizetype characters = last.size();
    // A line break within a block joins its lines; the others end it.
    auto lineBreak = [&] {
        if (lines < kLinesPerBlock && characters < kCharactersPerBlock) {
            ++lines;
            return QChar(QChar::LineSeparator);
        }
        lines = 1;
        characters = 0;
        return QChar(QLatin1Char('\n'));
    };
    caret.beginEditBlock();
    if (afterLineBreak) caret.insertText(QString(lineBreak()));
    QChar* at = text.data();
    for (QChar* const end = at + text.size(); at != end; ++at) {
        ++characters;
        if (*at == QLatin1Char('\n')) *at = lineBreak();
    }
    caret.insertText(text);
    caret.endEditBlock();
    box.setTextCursor(caret);
    box.ensureCursorVisible();
}

}  // namespace tarnwick
