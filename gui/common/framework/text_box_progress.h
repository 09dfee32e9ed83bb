#pragma once
// A window's text box as the engine's progress box (ITarnwick::AttachProgressTextbox takes it
// in a Variant). The engine writes to it from the engine thread: each line is queued to the GUI
// thread in order, and the box's text is read there. Lines are separated by line breaks, as the
// engine's CR LF become LF in Qt's text widgets.

#include "zelk/user_interface.h"

#include <QPlainTextEdit>
#include <QPointer>

#include <memory>

namespace tarnwick {

class TextBoxProgress : public zelk::ProgressTextBox {
public:
    explicit TextBoxProgress(QPlainTextEdit& box) : box_(&box) {}

    static std::shared_ptr<TextBoxProgress> of(QPlainTextEdit& box) { return std::make_shared<TextBoxProgress>(box); }

    // "" once the box is gone.
    std::string text() const override;
    void insertAtEnd(const std::string& text) override;

private:
    QPointer<QPlainTextEdit> box_;
};

}  // namespace tarnwick
