#pragma once
// What the engine asks of the user interface: the program sets its own (message boxes,
// input boxes); without one, a headless interface answers with the defaults and records what
// it was asked, as tests and unattended tasks need. Progress lines go to the text box that a
// caller attaches to the engine.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelk {

class UserInterface {
public:
    virtual ~UserInterface() = default;
    // A plain message with an OK button; returns when the user has closed it.
    virtual void message(const std::string& text) = 0;
    // A question with the buttons Yes and No: True for Yes.
    virtual bool question(const std::string& text) = 0;
    // An input box: the text entered, or nothing when the user cancels.
    virtual std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                             const std::string& defaultText) = 0;
};

// Answers every question with the given answer, every input box with its default text, and
// keeps what it was shown.
class HeadlessUserInterface : public UserInterface {
public:
    explicit HeadlessUserInterface(bool questionAnswer = false) : questionAnswer_(questionAnswer) {}
    void message(const std::string& text) override { shown.push_back(text); }
    bool question(const std::string& text) override {
        shown.push_back(text);
        return questionAnswer_;
    }
    std::optional<std::string> input(const std::string& prompt, const std::string&,
                                     const std::string& defaultText) override {
        shown.push_back(prompt);
        return defaultText;
    }
    std::vector<std::string> shown;

private:
    bool questionAnswer_;
};

// The interface the engine uses from now on (none: a headless one).
void SetUserInterface(std::shared_ptr<UserInterface> userInterface);
UserInterface& CurrentUserInterface();

// The text box that a caller attaches to the engine for progress lines.
class ProgressTextBox {
public:
    virtual ~ProgressTextBox() = default;
    virtual std::string text() const = 0;
    // Puts the caret at the end of the text and inserts there.
    virtual void insertAtEnd(const std::string& text) = 0;
};

// Shows the text in a message box with an OK button.
void ShowMessage(const std::string& text);

// Appends the line to the box (nothing without a box): lines are separated, not ended, by
// CR LF.
void WriteProgressLine(ProgressTextBox* box, const std::string& line);

}  // namespace zelk
