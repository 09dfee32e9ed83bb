#pragma once
// The program Tarnwick: the frame with the main window, the user interface set on the engine,
// the start-up, the event loop until the frame is closed, and the shut-down.

#include "main/program_entries.h"

#include "ui/user_interface.h"

#include <memory>

namespace tarnwick {

// The entry points of the later parts that this program holds.
ProgramEntries LaterParts();

// Runs the program inside the application object; the exit code: 0 after the user ended it,
// non-zero when the start-up failed before the engine object was made.
int RunTarnwick(std::shared_ptr<ui::UserInterface> userInterface, ProgramEntries entries = LaterParts());

}  // namespace tarnwick
