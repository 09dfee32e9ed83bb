/*
 * Finds the program that belongs to a file and starts programs from command lines. A file's
 * extension leads to its class, and the class to its "open" command, which is either searched for
 * its program or filled with the file's name. Command lines are cut into words by SplitCommandLine
 * and passed on as a program with separate arguments, without a shell. Programs are started either
 * detached, where only the start is known, or through WatchedPrograms, which calls back when they
 * end.
 */
#include "common/system/shell_commands.h"

#include "common/framework/shared_procedures.h"
#include "common/system/watched_programs.h"
#include "core/registry/registry_lookups.h"

#include "automation/engine_error.h"
#include "automation/file_errors.h"
#include "automation/vb_text.h"
#include "ui/user_interface.h"
#include "zelk/file_checks.h"

#include <QProcess>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tarnwick {
namespace {

// The look-up's result codes below 32, as the platform's FindExecutable numbers them.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kNoAssociation = 31;

// Follows links, so a link whose target is gone counts as not there.
bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string joinPath(const std::string& folder, const std::string& file) {
    // A file with an absolute path ignores the folder.
    if (folder.empty() || file.starts_with('/')) return file;
    return folder.ends_with('/') ? folder + file : folder + "/" + file;
}

// The extension of the file's own name with its point; "" when the name has none.
std::string extensionOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::size_t dot = file.rfind('.');
    // A point before the last slash belongs to a folder: "/a.d/readme" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return file.substr(dot);
}

std::string withLeadingPoint(const std::string& extension) {
    // Both "txt" and " .txt " become ".txt".
    std::string trimmed = automation::Trim(extension);
    return trimmed.starts_with('.') ? trimmed : "." + trimmed;
}

}  // namespace

std::string ExecutableLookupMessage(int code, const std::string& file) {
    // The entry for kNoAssociation must stay last, because its text is fetched with back().
    static constexpr std::array<std::pair<int, const char*>, 17> messages{{
        {0, "Insufficient system memory or corrupt program file"},
        {2, "file Not found"},
        {3, "Path Not found"},
        {5, "Sharing or protection error"},
        {6, "Separate data segments required for each task"},
        {8, "Insufficient memory to run application"},
        {10, "Windows version Is incorrect"},
        {11, "Program file Is invalid"},
        {12, "Program requires a different operating system"},
        {13, "Program requires MSDOS 4.0"},
        {14, "Program type is unknown"},
        {15, "Protected memory mode is not supported"},
        {16, "When loading a second instance of a program, invalid use of data segments"},
        {19, "Cannot execute a compressed program file"},
        {20, "Not a valid dynamic-link library (DLL)"},
        {21, "Windows 32-bit extensions is required"},
        {kNoAssociation, "Cannot find proper application for "},
    }};
    // This text ends open, so the file name is added to it; the other texts are returned as they
    // are.
    if (code == kNoAssociation) return std::string(messages.back().second) + file;
    for (const auto& [number, text] : messages)
        if (number == code) return text;
    return "";
}

std::string FindExecutableText(const std::string& file, const std::string& folder, std::string& result) {
    result.clear();
    // The folder is tested before the file, so a missing folder is told as code 3 and not as code
    // 2.
    if (!folder.empty() && !zelk::FolderFound(folder)) return ExecutableLookupMessage(kPathNotFound, file);
    if (!exists(joinPath(folder, file))) return ExecutableLookupMessage(kFileNotFound, file);
    const std::string extension = extensionOf(file);
    // A missing extension, class or command each leaves the next text empty, so they all end in
    // the one test for no words below.
    const std::string fileClass = extension.empty() ? "" : FileClassOf(extension);
    const std::string command = fileClass.empty() ? "" : FileClassCommand(fileClass, "open");
    const std::vector<std::string> words = SplitCommandLine(command);
    if (words.empty()) return ExecutableLookupMessage(kNoAssociation, file);
    // Only the program is returned: the command "/opt/My App/run" %1, with its path in quotes,
    // gives /opt/My App/run.
    result = words.front();
    return "";
}

std::string GetOpenCommand(const std::string& extension, const std::string& file) {
    // A quote in the name would end the quoted argument early once the command is split into
    // words.
    if (file.find('"') != std::string::npos) return "";
    const std::string fileClass = FileClassOf(withLeadingPoint(extension));
    if (fileClass.empty()) return "";
    const std::string command = FileClassCommand(fileClass, "open");
    return command.empty() ? "" : FillOpenCommand(command, file);
}

std::string FillOpenCommand(std::string command, const std::string& file) {
    const std::string quoted = "\"" + file + "\"";
    std::size_t at = command.find("%1");
    if (at == std::string::npos) at = command.find("%L");
    // A command without a placeholder gets the file as its last argument.
    if (at == std::string::npos) return command + " " + quoted;
    // a placeholder that the command does not put in quotes itself
    const bool inQuotes = std::count(command.begin(), command.begin() + static_cast<std::ptrdiff_t>(at), '"') % 2 == 1;
    // An odd number of quotes before the placeholder means that it stands inside a quoted part. So
    // view "%1" gets the bare name, while view %1 gets the name with quotes. Only the first
    // placeholder found is replaced.
    return command.replace(at, 2, inQuotes ? file : quoted);
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from the word's text so that a pair of quotes with nothing between them still
    // counts as an empty word.
    bool inWord = false;
    bool quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            // The quotes themselves are dropped and may stand in mid-word: --x="a b" becomes the
            // single word --x=a b.
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(std::exchange(word, {}));
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to end it; with an unclosed quote it holds everything up
    // to the end of the line.
    if (inWord) words.push_back(std::move(word));
    return words;
}

bool StartCommandLine(const std::string& commandLine, const std::vector<std::string>& furtherArguments) {
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) return false;
    QStringList arguments;
    for (std::size_t i = 1; i < words.size(); ++i) arguments << QString::fromStdString(words[i]);
    // These are added whole and not split, so a path with blanks stays one argument.
    for (const std::string& argument : furtherArguments) arguments << QString::fromStdString(argument);
    // True tells that the program was started, not that it did its work.
    return QProcess::startDetached(QString::fromStdString(words.front()), arguments);
}

bool StartProgramThen(WatchedPrograms& programs, const std::string& program, const std::vector<std::string>& arguments,
                      std::function<void()> whenEnded) {
    // The callback is copied into the lambda, not moved, because it is still needed below when the
    // start fails. The caller's next step thus runs in both cases.
    if (programs.start(program, arguments, [whenEnded](bool) { whenEnded(); })) return true;
    whenEnded();
    return false;
}

std::string NoProgramMessage(const FileToOpen& file) {
    return "No program is set to open " + file.what + ": set $VISUAL or $EDITOR, or a default application for " +
           file.type;
}

bool OpenWithAppPathProgramThen(WatchedPrograms& programs, const std::string& exe, const std::string& path,
                                std::function<void()> whenFailed) {
    // The registered command may bring arguments of its own: "xterm -e vi" starts xterm with -e,
    // vi and then the path.
    std::vector<std::string> words = SplitCommandLine(GetAppPath(exe));
    if (words.empty()) return false;
    const std::string program = words.front();
    words.erase(words.begin());
    words.push_back(path);
    // xdg-open tells that it found no application only by its exit status, and an editor that
    // needs a terminal ends at once with a failure when it has none; a program that cannot start
    // at all is told by the result alone, so that the caller says it once
    return programs.start(program, words, [whenFailed = std::move(whenFailed)](bool ranWell) {
        if (!ranWell) whenFailed();
    });
}

void OpenWithAppPathProgram(WatchedPrograms& programs, const std::shared_ptr<ui::UserInterface>& userInterface,
                            const std::string& exe, const FileToOpen& file) {
    // A program that does not start raises the error at once. One that starts and then fails is
    // reported later, when this call has returned, so the lambda holds its own copies of the user
    // interface pointer and the file.
    if (!OpenWithAppPathProgramThen(programs, exe, file.path,
                                    [userInterface, file] { userInterface->message(NoProgramMessage(file)); }))
        throw automation::EngineError(automation::vb_error::kFileNotFound, kProgramErrorSource, NoProgramMessage(file));
}

void StartAppPathProgram(const std::string& exe, const std::string& argument) {
    const std::string command = GetAppPath(exe);
    // An unknown program and one that does not start both go on to the error below.
    if (!command.empty() && StartCommandLine(command, {argument})) return;
    const std::int32_t notFound = automation::vb_error::kFileNotFound;
    // The text names the command when one was found, otherwise the name that was looked up.
    throw automation::EngineError(
        notFound, kProgramErrorSource,
        automation::fileErrorDescription(notFound) + ": " + (command.empty() ? exe : command));
}

}  // namespace tarnwick
