#pragma once
// What the engine asks of the person in front of the program: a message to read, a question
// to answer with a button, a text to type, and a line appended to the progress text. The
// windowed program sets a Qt implementation on the engine; tests and unattended runs set
// HeadlessUserInterface, which answers with the defaults and records what was asked.

#include <optional>
#include <string>

namespace ui {

// The buttons a message box offers, numbered as VB's MsgBox numbers them.
enum class Buttons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };

// The button that was pressed, numbered as VB's vbOK ... vbNo.
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

enum class Icon { None, Critical, Question, Exclamation, Information };

// The answer of a box: the button that is the default (1-based, as vbDefaultButton1..3).
Answer defaultAnswer(Buttons buttons, int defaultButton = 1);

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A message with an OK button; an empty title takes the program's own title.
    virtual void message(const std::string& text, const std::string& title = {}, Icon icon = Icon::None) = 0;
    virtual Answer question(const std::string& text, const std::string& title, Buttons buttons,
                            Icon icon = Icon::Question, int defaultButton = 1) = 0;
    // The typed text, or nothing when the user cancelled.
    virtual std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                             const std::string& defaultText = {}) = 0;
    // A secret typed where it cannot be read over the shoulder, or nothing when the user
    // cancelled. An interface without a screen asks as it asks for any text.
    virtual std::optional<std::string> password(const std::string& prompt, const std::string& title) {
        return input(prompt, title);
    }
    // Appends a line to the progress text that the caller attached, if any.
    virtual void progressLine(const std::string& line) = 0;
};

}  // namespace ui
