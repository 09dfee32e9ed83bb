#pragma once
// The text of the widgets that stand for VB's text boxes: QLineEdit, QPlainTextEdit, QTextEdit
// (its plain text) and the edit part of an editable QComboBox.

#include <QString>

#include <string>

class QWidget;

namespace tarnwick {

// A text of the program or the engine as Qt's text widgets hold it: its CR LF line breaks as LF.
QString widgetText(const std::string& text);

// True for the widgets above.
bool isTextBox(const QWidget& control);

// The text box's text; "" for any other widget.
QString textBoxText(const QWidget& control);

// The text box's selected text, its line breaks as LF; "" for no selection or another widget.
QString selectedText(const QWidget& control);

// Replaces the text box's whole text; nothing for any other widget.
void setTextBoxText(QWidget& control, const QString& text);

// Inserts the text at the text box's caret, replacing its selection; nothing for any other
// widget.
void insertAtCaret(QWidget& control, const QString& text);

}  // namespace tarnwick
