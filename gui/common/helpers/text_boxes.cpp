#include "common/helpers/text_boxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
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

}  // namespace

QString widgetText(const std::string& text) { return QString::fromStdString(text).replace("\r\n", "\n"); }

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
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(&control)) selected = plain->textCursor().selectedText();
    else if (auto* rich = qobject_cast<const QTextEdit*>(&control)) selected = rich->textCursor().selectedText();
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

}  // namespace tarnwick
