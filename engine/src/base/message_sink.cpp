/*
 * Sends each message or question to the sink's own interface or, when it has none, to the
 * process's. The choice is made anew at every call, so a changed interface takes effect with the
 * next message.
 */
#include "base/message_sink.h"

#include "zelk/user_interface.h"

namespace zelk {

// Shared as const, so nobody can give this sink an interface of its own through the pointer.
const std::shared_ptr<const MessageSink>& MessageSink::Process() {
    static const std::shared_ptr<const MessageSink> process = std::make_shared<MessageSink>();
    return process;
}

void MessageSink::SetUserInterface(std::shared_ptr<ui::UserInterface> userInterface) {
    // The atomic store allows a change while another thread is showing a message; a null pointer
    // brings back the fallback in askOn.
    own_.store(std::move(userInterface));
}

namespace {

// Asks the sink's own interface, held while it answers, else the process's.
template <typename Ask>
auto askOn(const std::atomic<std::shared_ptr<ui::UserInterface>>& own, Ask&& ask) {
    // The loaded copy shares ownership, so the interface outlives its answer even if
    // SetUserInterface replaces it meanwhile.
    if (const auto held = own.load()) return ask(*held);
    return ask(CurrentUserInterface());
}

}  // namespace

void MessageSink::Show(const std::string& text) const {
    askOn(own_, [&](ui::UserInterface& userInterface) { userInterface.message(text); });
}

std::optional<std::string> MessageSink::Input(const std::string& prompt, const std::string& title) const {
    return askOn(own_, [&](ui::UserInterface& userInterface) { return userInterface.input(prompt, title); });
}

std::optional<std::string> MessageSink::Password(const std::string& prompt, const std::string& title) const {
    return askOn(own_, [&](ui::UserInterface& userInterface) { return userInterface.password(prompt, title); });
}

}  // namespace zelk
