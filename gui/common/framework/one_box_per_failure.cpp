/*
 * Passes box requests on to another user interface, dropping a message that repeats what was
 * already said about the exception being handled. Only message() filters; outside a catch block it
 * lets every text through.
 */
#include "common/framework/one_box_per_failure.h"

#include <utility>

namespace tarnwick {

OneBoxPerFailure::OneBoxPerFailure(std::shared_ptr<ui::UserInterface> boxes) : boxes_(std::move(boxes)) {}

void OneBoxPerFailure::message(const std::string& text, const std::string& title, ui::Icon icon) {
    // the failure being handled where the box is asked for, if any
    const std::exception_ptr failure = std::current_exception();
    if (failure) {
        const std::lock_guard lock(mutex_);
        // Shown "Cannot open: timeout", the same exception asking for "timeout" gets no box, but a
        // longer or different text does. Holding the exception_ptr keeps that object alive, so a
        // later exception cannot pass for it.
        if (failure == lastFailure_ && lastFailureText_.find(text) != std::string::npos) return;
        lastFailure_ = failure;
        lastFailureText_ = text;
    }
    // The lock is released by now, so an open box does not block the other thread's request.
    boxes_->message(text, title, icon);
}

ui::Answer OneBoxPerFailure::question(const std::string& text, const std::string& title, ui::Buttons buttons,
                                      ui::Icon icon, int defaultButton) {
    return boxes_->question(text, title, buttons, icon, defaultButton);
}

std::optional<std::string> OneBoxPerFailure::input(const std::string& prompt, const std::string& title,
                                                   const std::string& defaultText) {
    return boxes_->input(prompt, title, defaultText);
}

std::optional<std::string> OneBoxPerFailure::password(const std::string& prompt, const std::string& title) {
    return boxes_->password(prompt, title);
}

void OneBoxPerFailure::progressLine(const std::string& line) { boxes_->progressLine(line); }

}  // namespace tarnwick
