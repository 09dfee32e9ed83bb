#pragma once
// Checks of a file that the user named, before the program reads or writes it: the user is
// asked before a file is overwritten and again when a file to read is missing; empty files
// are refused; a new file is proven creatable. Also the shared file dialog with a remembered
// folder.

#include "ui/user_interface.h"

#include <string>

namespace tarnwick {

class SharedFileDialog;

// True when the caller may go on reading (mode "R...") or writing ("W...") the file; the mode's
// first letter after blanks counts, in any case. Never raises: failures are shown.
bool CheckFile(ui::UserInterface& userInterface, const std::string& path, const std::string& mode);

// Opens the file for reading ("R") or for writing (any other mode) and closes it again: true
// when that works. Writing creates a missing file and never empties an existing one.
bool TryOpenFile(ui::UserInterface& userInterface, const std::string& path, const std::string& mode);

// Shows the shared dialog to open ("R") or save ("W") a file of the description's kinds
// ("All (*.*)", "Text (*.txt)|All (*.*)"); the dialog starts in initialFolder the first time and
// in the folder of the last file chosen afterwards. The path chosen, or "" when cancelled.
std::string ShowFileDialog(SharedFileDialog& dialog, const std::string& description, const std::string& mode,
                           const std::string& initialFolder);

// The save dialog for a log file ("(*.log)"); "" when cancelled.
std::string AskLogFileName(SharedFileDialog& dialog);

}  // namespace tarnwick
