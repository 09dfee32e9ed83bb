#pragma once
// A progress text box as the program's adapter of its text widget gives it to the engine.

#include "zelk/user_interface.h"

#include <string>

class TextBox : public zelk::ProgressTextBox {
public:
    std::string text() const override { return text_; }
    void insertAtEnd(const std::string& text) override { text_ += text; }

private:
    std::string text_;
};
