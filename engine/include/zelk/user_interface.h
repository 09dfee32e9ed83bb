#pragma once
// The user interface the engine talks to: the program sets its own (message boxes, input
// boxes); without one, ui::HeadlessUserInterface answers with the defaults and records what
// it was asked, as tests and unattended tasks need. Progress lines go to the text box that a
// caller attaches to the engine.

#include <memory>
#include <string>

#include "automation/variant.h"
#include "ui/user_interface.h"

namespace zelk {

// The interface the engine uses from now on (none: a headless one).
void SetUserInterface(std::shared_ptr<ui::UserInterface> userInterface);
ui::UserInterface& CurrentUserInterface();

// The text box that a caller attaches to an engine object for progress lines (held in a
// Variant, as ITarnwick::AttachProgressTextbox takes it). The program wraps its text widget
// in one; each engine object writes only to the box attached to it.
class ProgressTextBox : public automation::Object {
public:
    virtual std::string text() const = 0;
    // Puts the caret at the end of the text and inserts there.
    virtual void insertAtEnd(const std::string& text) = 0;
    // Appends the line at the end, after a CR LF unless the box is empty. A box may gather
    // lines and show them together; it shows the same text.
    virtual void appendLine(const std::string& line) { insertAtEnd(text().empty() ? line : "\r\n" + line); }
    // The same for a line the caller gives up, which a box that keeps lines takes as it is.
    virtual void appendTakenLine(std::string&& line) { appendLine(line); }
};

// Shows the text in a message box with an OK button.
void ShowMessage(const std::string& text);

// Appends the line to the box (nothing without a box): lines are separated, not ended, by
// CR LF.
void WriteProgressLine(ProgressTextBox* box, std::string line);

}  // namespace zelk
