#include "base/message_sink.h"

#include "zelk/user_interface.h"

namespace zelk {

const std::shared_ptr<const MessageSink>& MessageSink::Process() {
    static const std::shared_ptr<const MessageSink> process = std::make_shared<MessageSink>();
    return process;
}

void MessageSink::SetUserInterface(std::shared_ptr<ui::UserInterface> userInterface) {
    own_.store(std::move(userInterface));
}

void MessageSink::Show(const std::string& text) const {
    if (const auto own = own_.load())
        own->message(text);
    else
        CurrentUserInterface().message(text);
}

std::optional<std::string> MessageSink::Input(const std::string& prompt, const std::string& title) const {
    if (const auto own = own_.load()) return own->input(prompt, title);
    return CurrentUserInterface().input(prompt, title);
}

}  // namespace zelk
