#pragma once
// The program's message boxes as every window and the engine show them: one failure gives one
// box. A layer where a failure is met may show it and raise it again (the engine shows why a
// connection did not open, then raises the driver's error); the window that catches it then
// shows nothing that the box of that same failure has already said. The failure is the
// exception being handled where the box is asked for, told apart by its identity, so that two
// failures with the same text both show.

#include "ui/user_interface.h"

#include <exception>
#include <memory>
#include <mutex>
#include <string>

namespace tarnwick {

class OneBoxPerFailure final : public ui::UserInterface {
public:
    explicit OneBoxPerFailure(std::shared_ptr<ui::UserInterface> boxes);

    void message(const std::string& text, const std::string& title = {}, ui::Icon icon = ui::Icon::None) override;
    ui::Answer question(const std::string& text, const std::string& title, ui::Buttons buttons,
                        ui::Icon icon = ui::Icon::Question, int defaultButton = 1) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText = {}) override;
    std::optional<std::string> password(const std::string& prompt, const std::string& title) override;
    void progressLine(const std::string& line) override;

private:
    std::shared_ptr<ui::UserInterface> boxes_;
    std::mutex mutex_;  // boxes are asked for on the GUI thread and on the engine thread
    std::exception_ptr lastFailure_;
    std::string lastFailureText_;
};

}  // namespace tarnwick
