/*
 * Keeps one interface for the whole process, headless until another is set, and forwards messages
 * to it.
 */
#include "zelk/user_interface.h"

#include "ui/headless_user_interface.h"

namespace zelk {
namespace {

std::shared_ptr<ui::UserInterface>& installed() {
    static std::shared_ptr<ui::UserInterface> current = std::make_shared<ui::HeadlessUserInterface>();
    return current;
}

}  // namespace

void SetUserInterface(std::shared_ptr<ui::UserInterface> userInterface) {
    // Null installs a new headless interface, so the pointer is never null and
    // CurrentUserInterface can dereference it unchecked.
    installed() = userInterface ? std::move(userInterface) : std::make_shared<ui::HeadlessUserInterface>();
}

ui::UserInterface& CurrentUserInterface() { return *installed(); }

void ShowMessage(const std::string& text) { CurrentUserInterface().message(text); }

void WriteProgressLine(ProgressTextBox* box, std::string line) {
    // Callers without a progress box may pass null; the line is then dropped.
    if (!box) return;
    box->appendTakenLine(std::move(line));
}

}  // namespace zelk
