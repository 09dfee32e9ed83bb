#pragma once
// The program that the desktop associates with a file, the command that opens a file type,
// and starting such a command, or a program registered under App Paths, as a program with its
// arguments (never through a shell). The programs whose end something waits for are started
// through the program's watcher (watched_programs.h), which lets them run on when it goes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class UserInterface;
}

namespace tarnwick {

class WatchedPrograms;

// A file that the user asked to see, named for the message shown when no program opens it:
// "the help page" of type "text/html".
struct FileToOpen {
    std::string path;
    std::string what;
    std::string type;
};

// "No program is set to open <what>: set $VISUAL or $EDITOR, or a default application for <type>".
std::string NoProgramMessage(const FileToOpen& file);

// Looks up the program associated with the file (a name in folder, or a full path): the
// program's path goes to result and "" is returned; on failure result is emptied and the
// failure's text is returned ("file Not found", "Path Not found", or "Cannot find proper
// application for " and the file when no program takes its type).
std::string FindExecutableText(const std::string& file, const std::string& folder, std::string& result);
// The text of a look-up's result code (below 32); "" for a code without one.
std::string ExecutableLookupMessage(int code, const std::string& file);

// The registered open command of the extension's file type (given with or without its point)
// with the file in place of its first "%1" (else "%L"), or after a blank at its end; "" when
// the type has no open command, or when the file name holds a double quote, which no command
// line could carry intact.
std::string GetOpenCommand(const std::string& extension, const std::string& file);
// The command with the file in place of its first "%1" (else "%L"), or after a blank at its end,
// in double quotes unless the command quotes the placeholder itself: a path with blanks stays
// one word of the command line whatever the registered command looks like.
std::string FillOpenCommand(std::string command, const std::string& file);

// The words of a command line: separated by blanks and tabs, a double-quoted stretch kept
// whole (its quotes dropped), nothing else interpreted.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
// Starts the command line's first word as a program with the other words, then the further
// arguments, as its arguments, without waiting. False when the line is empty or the program
// cannot be started.
bool StartCommandLine(const std::string& commandLine, const std::vector<std::string>& furtherArguments = {});

// Starts the program with the arguments through the watcher, without waiting, and calls
// whenEnded once it has ended (while the watcher lives) or could not start. False when it could
// not start (whenEnded has run then).
bool StartProgramThen(WatchedPrograms& programs, const std::string& program, const std::vector<std::string>& arguments,
                      std::function<void()> whenEnded);

// Starts the program registered under App Paths for that name ("Notepad.exe": the user's text
// editor, "IEXPLORE.EXE": the browser) with one more argument, without waiting; raises "File
// not found" (53) when none is registered or it cannot be started.
void StartAppPathProgram(const std::string& exe, const std::string& argument);

// Opens the file with the program registered under App Paths for that name ("Notepad.exe": the
// user's text editor, else xdg-open), without waiting and with no input to read. False when no
// program is registered or it cannot start; when it starts but ends with a failure (xdg-open
// that found no application for the file, an editor that needs the terminal it lacks),
// whenFailed runs later on the GUI thread, while the watcher lives.
bool OpenWithAppPathProgramThen(WatchedPrograms& programs, const std::string& exe, const std::string& path,
                                std::function<void()> whenFailed);

// The same, telling the user: no program raises "File not found" (53) with NoProgramMessage;
// a program that ends with a failure shows the message through the user interface.
void OpenWithAppPathProgram(WatchedPrograms& programs, const std::shared_ptr<ui::UserInterface>& userInterface,
                            const std::string& exe, const FileToOpen& file);

}  // namespace tarnwick
