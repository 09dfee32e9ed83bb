#pragma once
// Read-only look-ups of outside programs in the registry: the report designer, a program
// registered under App Paths, the commands registered for a file type, and the DAO engine
// classes. Every look-up reads through the engine's registry access.

#include "ui/user_interface.h"

#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// The full path of the Crystal Reports designer; "" when it is not installed.
std::string GetCrystalDesignerPath();
// The designer's path from the registered folder or program: a value ending in ".EXE" (any
// case) as it is, else the folder joined with "crw32.exe". Blanks around it are trimmed.
std::string CrystalDesignerPathFrom(const std::string& registered);

// The registered program of that file name ("Notepad.exe", "IEXPLORE.EXE"); "" when none is.
std::string GetAppPath(const std::string& program);

// The file class that the registry gives the extension (".txt", its point included); "" when
// it has none.
std::string FileClassOf(const std::string& extension);
// The command registered for a verb ("Open", "Play") of a file class; "" when there is none.
std::string FileClassCommand(const std::string& fileClass, const std::string& verb);

// The command that plays, else opens, a file of the extension (its point included), as
// registered with "%1" for the file; "" when neither is.
std::string GetPlayCommand(const std::string& extension);

// The registered DAO engine classes, the largest name first; empty when there is none.
// A failure of the listing is shown and gives nothing.
std::optional<std::vector<std::string>> ListDaoEngines(ui::UserInterface& userInterface);

}  // namespace tarnwick
