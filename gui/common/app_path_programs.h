#pragma once
// Programs that the system starts by name, found through their App Paths entry: "Notepad.exe"
// is the user's text editor ($VISUAL, else $EDITOR, else xdg-open), "IEXPLORE.EXE" the browser
// (xdg-open). Each is started as a program and its arguments, never through a shell, and the
// program does not wait for it.

#include <string>

namespace tarnwick {

// Starts the program with one more argument; raises "File not found" (53) when the program is
// not there or cannot be started.
void StartAppPathProgram(const std::string& exe, const std::string& argument);

}  // namespace tarnwick
