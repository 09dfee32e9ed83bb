#pragma once
// The engine's progress box as a window's text box would be for it, kept as text: what the
// engine wrote, lines separated by CR LF, and as a text widget shows it (LF).

#include "automation/vb_text.h"
#include "zelk/user_interface.h"

#include <string>

namespace tarnwick::testing {

class RecordedProgressBox : public zelk::ProgressTextBox {
public:
    std::string text() const override { return text_; }
    void insertAtEnd(const std::string& text) override { text_ += text; }
    std::string shown() const { return automation::Replace(text_, "\r\n", "\n"); }

private:
    std::string text_;
};

}  // namespace tarnwick::testing
