#pragma once
// The program's own message window (one default instance, "Dialog Caption"): the task runner
// shows it without its button while due tasks run, and job dialogs show it as a one-line
// notice. `ready` turns true once the window has been painted, so that a caller that keeps the
// GUI thread busy afterwards can first wait until the message is on the screen.

#include "common/framework/dialog_form.h"

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

namespace tarnwick {

class myMsgBox : public DialogForm {
public:
    myMsgBox(ProgramContext& context, QWidget* parent);

    // The text in the font size; a size of 0 or less gives 8.
    void SetText(const std::string& text, std::int16_t font_size);
    void ButtonOff();
    // Hides the window and shows the OK button again.
    void TurnOff();

    QLabel& Message() const { return *message_; }

    // False when loaded; true once painted, and while it stays loaded.
    bool ready = false;

    // Esc and the close box act as OK; while the button is hidden they do nothing.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* message_;
    QPushButton* okButton_;
};

}  // namespace tarnwick
