#include "common/helpers/file_checks.h"

#include "common/dialogs/shared_file_dialog.h"

#include "automation/file_check.h"
#include "automation/file_errors.h"
#include "automation/vb_text.h"
#include "zelk/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <optional>

namespace tarnwick {
namespace {

using automation::EngineError;
using automation::FileAccess;
namespace vb_error = automation::vb_error;

constexpr const char* kWarningTitle = "Warning";

char modeLetter(const std::string& mode) {
    const std::string trimmed = automation::Trim(mode);
    return trimmed.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(trimmed[0])));
}

void requireNameWithoutNul(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        automation::raiseRuntimeError(vb_error::kBadFileNameOrNumber,
                                      automation::fileErrorDescription(vb_error::kBadFileNameOrNumber));
}

// The size of the file the path names, or none when there is no such file; folders and hidden
// files do not count as files.
std::optional<off_t> existingFileSize(const std::string& path) {
    requireNameWithoutNul(path);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        automation::raiseFileError(errno);
    }
    if (!zelk::FileFound(path)) return std::nullopt;
    return status.st_size;
}

// Creates the missing file and deletes it again: proof that it can be written.
void proveCreatable(const std::string& path) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) automation::raiseFileError(errno, FileAccess::Creating);
    ::close(file);
    ::unlink(path.c_str());
}

// Whether the file would open for reading, or for writing (a missing one is created, an
// existing one is never emptied): 0, or the errno of the refusal. An existing file is asked by
// its name only (automation/file_check.h says why).
int readingError(const std::string& path) {
    const automation::FileCheck file = automation::checkFile(path, R_OK);
    return file.error;
}

int writingError(const std::string& path) {
    const automation::FileCheck file = automation::checkFile(path, W_OK);
    // a folder, or anything else that is no regular file, is not written as a file
    if (file.found) return file.error != 0 ? file.error : file.regularFile ? 0 : EISDIR;
    if (file.error != ENOENT) return file.error;
    const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (created < 0) return errno == EEXIST ? writingError(path) : errno;
    ::close(created);
    return 0;
}

// One round of the check: the answer, or none when the user asked to check again.
std::optional<bool> checkOnce(ui::UserInterface& userInterface, const std::string& path, char mode) {
    if (const std::optional<off_t> size = existingFileSize(path)) {
        if (mode == 'R') {
            if (*size > 0) return true;
            userInterface.message(path + " is empty.", {}, ui::Icon::Critical);
            return false;
        }
        if (mode == 'W')
            return userInterface.question(path + " exists already . Is it ok to overwrite this file?", kWarningTitle,
                                          ui::Buttons::OkCancel) == ui::Answer::Ok;
        return false;
    }
    if (mode == 'R') {
        const ui::Answer answer =
            userInterface.question("File " + path + " does not exist.\r\nChoose retry to repeat or cancel to quit", {},
                                   ui::Buttons::RetryCancel, ui::Icon::None);
        if (answer == ui::Answer::Retry) return std::nullopt;
        return false;
    }
    if (mode == 'W') {
        proveCreatable(path);
        return true;
    }
    return false;
}

// The answer to a failed round, or none to check again.
std::optional<bool> afterFailure(ui::UserInterface& userInterface, const std::string& path, const std::string& mode,
                                 const EngineError& error) {
    switch (error.number()) {
    case vb_error::kDiskNotReady: userInterface.message(error.description()); return std::nullopt;
    case vb_error::kBadFileNameOrNumber:
    case vb_error::kBadFileMode: return TryOpenFile(userInterface, path, mode);
    case vb_error::kFileNotFound: userInterface.message(path + " is not a file", {}, ui::Icon::Critical); return false;
    default:
        userInterface.message(error.description());
        userInterface.message(error.description() + std::to_string(error.number()));
        if (userInterface.question(error.description(), kWarningTitle, ui::Buttons::RetryCancel) == ui::Answer::Retry)
            return std::nullopt;
        return false;
    }
}

// "Description (*.a;*.b)|Other (*.c)" with each group's patterns after it:
// "Description (*.a;*.b)|*.a;*.b|Other (*.c)|*.c".
std::string filterWithPatterns(const std::string& description) {
    std::string filter;
    std::size_t open = std::string::npos;
    for (std::size_t i = 0; i < description.size(); ++i) {
        filter += description[i];
        if (description[i] == '(') open = i;
        if (description[i] == ')' && open != std::string::npos)
            filter += "|" + description.substr(open + 1, i - open - 1);
    }
    return filter;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool CheckFile(ui::UserInterface& userInterface, const std::string& path, const std::string& mode) {
    const char letter = modeLetter(mode);
    for (;;) {
        std::optional<bool> answer;
        try {
            answer = checkOnce(userInterface, path, letter);
        } catch (const EngineError& error) {
            answer = afterFailure(userInterface, path, mode, error);
        }
        if (answer) return *answer;
    }
}

bool TryOpenFile(ui::UserInterface& userInterface, const std::string& path, const std::string& mode) {
    if (path.find('\0') != std::string::npos) return false;
    const bool reading = modeLetter(mode) == 'R';
    for (;;) {
        const int error = reading ? readingError(path) : writingError(path);
        if (error == 0) return true;
        const std::int32_t number =
            automation::fileErrorNumber(error, reading ? FileAccess::Existing : FileAccess::Creating);
        if (number == vb_error::kDiskNotReady) {
            userInterface.message(automation::fileErrorDescription(number));
            continue;
        }
        if (number == vb_error::kPathNotFound) userInterface.message(path + " is not a file");
        return false;
    }
}

std::string ShowFileDialog(SharedFileDialog& dialog, const std::string& description, const std::string& mode,
                           const std::string& initialFolder) {
    const bool reading = modeLetter(mode) == 'R';
    if (dialog.InitDir().empty() && !initialFolder.empty()) dialog.setInitDir(initialFolder);
    dialog.setFilter(filterWithPatterns(description));
    dialog.setFileName({});
    if (reading)
        dialog.ShowOpen();
    else
        dialog.ShowSave();
    if (!dialog.FileName().empty()) dialog.setInitDir(folderOf(dialog.FileName()));
    return dialog.FileName();
}

std::string AskLogFileName(SharedFileDialog& dialog) {
    dialog.setFilter("(*.log)|*.log");
    dialog.setFileName({});
    dialog.ShowSave();
    return dialog.FileName();
}

}  // namespace tarnwick
