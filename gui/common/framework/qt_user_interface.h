#pragma once
// The user interface of the windowed program: message boxes and input boxes with the caller's
// buttons, icon, default button and title (the program's title when it gives none), answered
// with VB's numbers. Called off the GUI thread (by the engine thread), each box is shown on the
// GUI thread and the caller waits for the answer.

#include "ui/user_interface.h"

namespace tarnwick {

inline constexpr const char* kProgramTitle = "Tarnwick";

class QtUserInterface : public ui::UserInterface {
public:
    void message(const std::string& text, const std::string& title = {}, ui::Icon icon = ui::Icon::None) override;
    ui::Answer question(const std::string& text, const std::string& title, ui::Buttons buttons,
                        ui::Icon icon = ui::Icon::Question, int defaultButton = 1) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText = {}) override;
    std::optional<std::string> password(const std::string& prompt, const std::string& title) override;
    // The program's progress lines reach their text boxes through the engine's attached
    // progress box (TextBoxProgress); this interface has none of its own.
    void progressLine(const std::string& line) override;
};

}  // namespace tarnwick
