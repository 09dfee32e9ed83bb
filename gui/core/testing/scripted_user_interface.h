#pragma once
// The user interface of the program's tests: the test queues the message boxes, questions and
// input boxes it expects, in order, with their answers. Each one is answered on the GUI thread,
// as the program's own would be (called from the engine thread, the caller waits). A request
// that was not expected, or of another kind or text, fails the test with its text and takes
// the default answer; expectations left unused when the object goes (or at verify()) fail the
// test too. Progress lines are recorded, not scripted.

#include "ui/headless_user_interface.h"
#include "ui/user_interface.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testing {

class ScriptedUserInterface : public ui::UserInterface {
public:
    // A request as it reached the interface, and on which thread it was answered.
    struct Asked {
        ui::Request request;
        bool onGuiThread = false;
    };

    ~ScriptedUserInterface() override;

    ScriptedUserInterface& expectMessage(std::string text);
    // A message whose text holds the fragment (another component's wording, a path in it).
    ScriptedUserInterface& expectMessageContaining(std::string fragment);
    ScriptedUserInterface& expectQuestion(std::string text, ui::Answer answer);
    // Nothing as the answer: the user cancelled the input box.
    ScriptedUserInterface& expectInput(std::string prompt, std::optional<std::string> answer);

    void message(const std::string& text, const std::string& title = {}, ui::Icon icon = ui::Icon::None) override;
    ui::Answer question(const std::string& text, const std::string& title, ui::Buttons buttons,
                        ui::Icon icon = ui::Icon::Question, int defaultButton = 1) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText = {}) override;
    void progressLine(const std::string& line) override;

    std::vector<Asked> asked() const;
    std::vector<std::string> progressLines() const;
    // Fails the test for each expectation not used yet, and forgets them.
    void verify();

private:
    struct Expected {
        ui::Request::Kind kind;
        std::string text;
        std::optional<std::string> answer;  // the button's number or the typed text
        bool partial = false;               // text is a fragment of the request's text
    };

    // The next expectation if it matches; fails the test otherwise.
    std::optional<Expected> take(ui::Request::Kind kind, const std::string& text);
    void record(ui::Request request);

    mutable std::mutex mutex_;
    std::deque<Expected> expected_;
    std::vector<Asked> asked_;
};

}  // namespace tarnwick::testing
