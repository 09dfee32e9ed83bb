#pragma once
// Helpers that act on a form's input controls as a whole: clearing its text boxes, combo
// boxes and list boxes, testing a text box for blank content, and clicking a control through
// the event loop.

class QWidget;

namespace tarnwick {

// Empties the text of every text box, combo box and list box of the form; entries stay.
void ClearTextControls(QWidget& form);
// Empties every text box, and empties every combo box and list box of its entries too.
void ClearInputControls(QWidget& form);

// True when the text box's text, trimmed of blanks, is empty.
bool IsBlankTextBox(const QWidget& textBox);

// Posts a left-button press and release to the control and returns at once: both reach the
// control through the event loop after the caller has returned, so its mouse-up handler runs
// once, later. The press lands on the control's centre, inside any button's hit area.
void ClickControl(QWidget& control);

}  // namespace tarnwick
