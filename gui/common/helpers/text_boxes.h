#pragma once
// The text of the widgets that stand for VB's text boxes: QLineEdit, QPlainTextEdit, QTextEdit
// (its plain text) and the edit part of an editable QComboBox.

#include <QString>

#include <string>
#include <string_view>

class QPlainTextEdit;
class QWidget;

namespace tarnwick {

// A text of the program or the engine as Qt's text widgets hold it: its CR LF line breaks as LF.
QString widgetText(std::string_view text);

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

// Appends a text of the program or the engine (UTF-8, lines broken by CR LF or LF) at the end
// of the plain text box and moves the caret there. Its lines go in blocks of some lines each,
// joined by line separators, and not one paragraph per line: Qt keeps, indexes and lays out
// every paragraph on its own, which for a hundred thousand lines took most of the time of
// showing them. The box's plain text reads the same. The text is converted and inserted piece
// by piece: a long report is not held a second time whole in the widget's form of text besides
// the box's own. afterLineBreak: a line break comes first.
void appendInBlocks(QPlainTextEdit& box, std::string_view text, bool afterLineBreak = false);

}  // namespace tarnwick
