#pragma once
// Showing a text file that the user asked to see (a job's log, a value saved to a file): in the
// user's text editor ($VISUAL, else $EDITOR, else the desktop's viewer through xdg-open), and
// where none is set, none starts or the one started gives up, in the program's own long-text
// window. What cannot be shown at all is said in a message box: no start fails silently.

#include <string>

namespace tarnwick {

class ProgramContext;

// Shows the file, without waiting. A missing file, one that cannot be read, and one too long
// for the long-text window when no program shows it are told in a message box.
void OpenInNotepad(ProgramContext& context, const std::string& path);

}  // namespace tarnwick
