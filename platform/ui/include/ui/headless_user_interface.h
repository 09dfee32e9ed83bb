#pragma once
// The user interface of callers without a screen: every question takes its default answer,
// every input box its default text, and each request is recorded in order so that a test can
// see what the person would have been asked.

#include "ui/user_interface.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

struct Request {
    enum class Kind { Message, Question, Input, ProgressLine };
    Kind kind;
    std::string text;  // message, question, prompt or progress line
    std::string title;
    std::optional<std::string> answer;  // the button's number or the typed text; none for the rest
};

class HeadlessUserInterface : public UserInterface {
public:
    void message(const std::string& text, const std::string& title = {}, Icon icon = Icon::None) override;
    Answer question(const std::string& text, const std::string& title, Buttons buttons, Icon icon = Icon::Question,
                    int defaultButton = 1) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText = {}) override;
    void progressLine(const std::string& line) override;

    const std::vector<Request>& requests() const { return requests_; }
    std::vector<std::string> messages() const;       // the texts of the messages, in order
    std::vector<std::string> progressLines() const;  // the progress lines, in order
    void clear() { requests_.clear(); }

private:
    std::vector<Request> requests_;
};

}  // namespace ui
