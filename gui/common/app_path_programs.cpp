/*
 * Looks up a program's command in the App Paths registry entry, splits it into words and starts it
 * detached with the caller's argument added last. A missing entry, a command that yields no words
 * and a failed start all end in the same "File not found" error.
 */
#include "common/app_path_programs.h"

#include "common/shared_procedures.h"

#include "automation/file_errors.h"
#include "zelk/registry_access.h"

#include <QProcess>
#include <QStringList>

#include <wordexp.h>

namespace tarnwick {
namespace {

[[noreturn]] void raiseNotStarted(const std::string& what) {
    throw automation::EngineError(automation::vb_error::kFileNotFound, kProgramErrorSource,
                                  automation::fileErrorDescription(automation::vb_error::kFileNotFound) + ": " + what);
}

// The words of a command such as $VISUAL as the shell would split them (quotes, "~",
// variables), without running anything: command substitution is refused.
QStringList commandWords(const std::string& command) {
    // An unset variable, a command substitution or a syntax error makes the expansion fail, and
    // the list stays empty, which the caller takes as not startable.
    wordexp_t words{};
    QStringList list;
    if (::wordexp(command.c_str(), &words, WRDE_NOCMD | WRDE_UNDEF) == 0)
        for (std::size_t i = 0; i < words.we_wordc; ++i) list << QString::fromLocal8Bit(words.we_wordv[i]);
    ::wordfree(&words);
    return list;
}

}  // namespace

void StartAppPathProgram(const std::string& exe, const std::string& argument) {
    std::string command;
    if (!zelk::ReadRegistryPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exe + "\\",
                                command))
        raiseNotStarted(exe);
    QStringList arguments = commandWords(command);
    if (arguments.isEmpty()) raiseNotStarted(exe);
    const QString program = arguments.takeFirst();
    // Added after the splitting, so blanks in it do not break it up: the command "edit -n" with
    // "my file.txt" runs edit with the two arguments "-n" and "my file.txt".
    arguments << QString::fromStdString(argument);
    if (!QProcess::startDetached(program, arguments)) raiseNotStarted(program.toStdString());
}

}  // namespace tarnwick
