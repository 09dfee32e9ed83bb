/*
 * Makes sure that a file exists and then hands it to an outside program. Help pages are written
 * from the built-in texts into the program folder and opened with the browser entry; the user's
 * odbc.ini is created empty if need be and opened with the editor entry. A failure to prepare the
 * file is thrown as an EngineError with the path in its text, before a program is started.
 */
#include "main/outside_programs.h"

#include "common/framework/shared_procedures.h"
#include "common/helpers/file_checks.h"
#include "common/system/shell_commands.h"
#include "common/system/user_places.h"

#include "automation/file_errors.h"
#include "automation/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace tarnwick {
namespace {

constexpr const char* kHelpFolder = "zelk_help";

// The pages a new program folder gets; a fuller help set replaces them in place.
constexpr std::string_view kGeneralHelp = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Tarnwick Help</title></head>
<body>
<h1>Tarnwick</h1>
<p>Tarnwick moves, checks and inspects data across database systems.</p>
<ul>
<li><b>Management</b>: aliases (named connections to databases), workspaces that remember them, users.</li>
<li><b>Edit</b>: cut, copy and paste; the format in which results are copied.</li>
<li><b>Data Service</b>: copying tables, transferring, relocating, comparing and deleting data between two tables,
data validation, and blobs to and from files.</li>
<li><b>Query</b>: running statements on the alias chosen in the object pane, browsing and filtering results,
saved queries.</li>
<li><b>Job</b>: saved jobs, submitted as tasks that run at their time while Auto Run is on.</li>
</ul>
<p>Each alias that connects opens a database window with its catalogue.</p>
</body></html>
)";

constexpr std::string_view kQuickStart = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Tarnwick Quick Start</title></head>
<body>
<h1>Quick Start</h1>
<ol>
<li>Choose <b>Management &gt; Add Alias</b> and name an ODBC data source or a database file.</li>
<li>Pick the alias in the object pane on the left: its tables are listed.</li>
<li>Double-click a table to get its SELECT statement, then <b>Query &gt; Execute Qry</b>.</li>
<li>Save the aliases you use with <b>Management &gt; Save WkSpace</b>.</li>
</ol>
</body></html>
)";

// The default argument reads errno at the moment of the call, so call this directly after the
// failing system call, before anything else can change errno.
[[noreturn]] void raiseFileErrorFor(const std::string& path, automation::FileAccess access, int error = errno) {
    const std::int32_t number = automation::fileErrorNumber(error, access);
    throw automation::EngineError(number, kProgramErrorSource, automation::fileErrorDescription(number) + ": " + path);
}

// Passed to FileReplacement as its failure handler. It uses the error number stored in the
// failure, not the current errno.
[[noreturn]] void raiseHelpPageFailure(const automation::FileWriteFailure& failure) {
    raiseFileErrorFor(failure.path, automation::FileAccess::Creating, failure.error);
}

// A page name other than kQuickStartPage gets the general help text.
std::string_view pageText(const std::string& page) { return page == kQuickStartPage ? kQuickStart : kGeneralHelp; }

// The file made empty, for the user alone, unless it exists; an existing file is left as it is.
void createWhenMissing(const std::string& path) {
    // There is no O_TRUNC, so existing contents stay, and mode 0600 counts just for a file created
    // here. Opening for writing also means that an existing file the user may not write raises an
    // error.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) raiseFileErrorFor(path, automation::FileAccess::Creating);
    ::close(fd);
}

}  // namespace

std::string InstallHelpPage(const std::string& programDir, const std::string& page) {
    const fs::path folder = fs::path(programDir) / kHelpFolder;
    const std::string file = (folder / page).string();
    std::error_code error;
    // The error_code form does not throw: a path that cannot be examined counts as missing, and
    // the writing below then reports the trouble. A page already there is returned untouched, so a
    // fuller help set is kept.
    if (fs::is_regular_file(file, error)) return file;
    // The error is not looked at here; if the folder could not be made, creating the file in it
    // fails and raises with the path.
    fs::create_directories(folder, error);
    automation::FileReplacement out(file, 0666, &raiseHelpPageFailure);
    out.write(pageText(page));
    out.placeNew();  // false: another instance placed it meanwhile
    return file;
}

void ShowHelpPage(WatchedPrograms& programs, const std::shared_ptr<ui::UserInterface>& userInterface,
                  const std::string& programDir, const std::string& page) {
    // The page is installed while the arguments are built, so an exception from it means that no
    // browser is started.
    OpenWithAppPathProgram(programs, userInterface, "IEXPLORE.EXE",
                           {InstallHelpPage(programDir, page), "the help page", "text/html"});
}

void OpenOdbcAdministrator(WatchedPrograms& programs, const std::shared_ptr<ui::UserInterface>& userInterface) {
    const std::string file = UserOdbcIniPath();
    if (file.empty()) {
        // No system call failed here, so errno is set by hand for raiseFileErrorFor, whose default
        // argument picks it up as "no such file".
        errno = ENOENT;
        raiseFileErrorFor("odbc.ini", automation::FileAccess::Existing);
    }
    createWhenMissing(file);
    OpenWithAppPathProgram(programs, userInterface, "Notepad.exe", {file, "odbc.ini", "text/plain"});
}

}  // namespace tarnwick
