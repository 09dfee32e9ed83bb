/*
 * Answers requests without a screen by appending a Request to requests_ in call order and
 * returning, for a question or an input, the same default that it records. The list has no lock,
 * so its callers must not use it from several threads at once.
 */
#include "ui/headless_user_interface.h"

namespace ui {
namespace {

// Returns copies, which stay valid after clear().
std::vector<std::string> textsOf(const std::vector<Request>& requests, Request::Kind kind) {
    std::vector<std::string> texts;
    for (const auto& request : requests)
        if (request.kind == kind) texts.push_back(request.text);
    return texts;
}

}  // namespace

// The icon is not recorded, so a test cannot check it.
void HeadlessUserInterface::message(const std::string& text, const std::string& title, Icon) {
    requests_.push_back({Request::Kind::Message, text, title, std::nullopt});
}

Answer HeadlessUserInterface::question(const std::string& text, const std::string& title, Buttons buttons, Icon,
                                       int defaultButton) {
    Answer answer = defaultAnswer(buttons, defaultButton);
    // The answer is stored as its number in decimal, so No becomes "7".
    requests_.push_back({Request::Kind::Question, text, title, std::to_string(static_cast<int>(answer))});
    return answer;
}

std::optional<std::string> HeadlessUserInterface::input(const std::string& prompt, const std::string& title,
                                                        const std::string& defaultText) {
    // An empty default is recorded as an empty answer, not as a missing one, and input never
    // reports a cancel.
    requests_.push_back({Request::Kind::Input, prompt, title, defaultText});
    return defaultText;
}

void HeadlessUserInterface::progressLine(const std::string& line) {
    requests_.push_back({Request::Kind::ProgressLine, line, {}, std::nullopt});
}

std::vector<std::string> HeadlessUserInterface::messages() const { return textsOf(requests_, Request::Kind::Message); }

std::vector<std::string> HeadlessUserInterface::progressLines() const {
    return textsOf(requests_, Request::Kind::ProgressLine);
}

}  // namespace ui
