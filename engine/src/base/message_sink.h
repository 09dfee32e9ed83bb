#pragma once
// Where an engine object and its aliases show their messages and ask their questions: the
// interface set for that engine object, else the process's (zelk::SetUserInterface). Two engine
// objects of one process may so talk to different interfaces.

#include "ui/user_interface.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace zelk {

class MessageSink {
public:
    // The sink without an interface of its own, for objects that belong to no engine object.
    static const std::shared_ptr<const MessageSink>& Process();

    // None: the process's interface again.
    void SetUserInterface(std::shared_ptr<ui::UserInterface> userInterface);

    // A message box with an OK button.
    void Show(const std::string& text) const;
    // An input box; none when it is cancelled.
    std::optional<std::string> Input(const std::string& prompt, const std::string& title) const;
    // An input box that hides what is typed; none when it is cancelled.
    std::optional<std::string> Password(const std::string& prompt, const std::string& title) const;

private:
    std::atomic<std::shared_ptr<ui::UserInterface>> own_;
};

}  // namespace zelk
