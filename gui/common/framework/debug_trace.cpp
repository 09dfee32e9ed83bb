/*
 * Writes trace lines straight to a file descriptor. SetTraceProcedure and WriteTraceLine settle
 * the switch themselves, so no set-up call is needed, and with the trace off neither does more.
 * The procedure name set last goes into the lines that follow it. Failures to open or write are
 * raised as runtime errors.
 */
#include "common/framework/debug_trace.h"

#include "automation/engine_error.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarnwick {
namespace {

constexpr std::int32_t kPathFileAccessError = 75;

[[noreturn]] void raiseTraceFileError(const std::string& action, const std::string& path, int error) {
    automation::raiseRuntimeError(
        kPathFileAccessError, "Path/File access error: cannot " + action + " " + path + ": " + std::strerror(error));
}

void writeAll(int file, const std::string& text, const std::string& path) {
    for (std::size_t written = 0; written < text.size();) {
        // One call may write only part of the text: if 60 of 100 bytes went out, the next round
        // starts at byte 60. A call interrupted by a signal is repeated.
        const ssize_t n = ::write(file, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) raiseTraceFileError("write", path, errno);
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace

DebugTrace::DebugTrace(std::string filePath) : filePath_(std::move(filePath)) {}

DebugTrace::~DebugTrace() { CloseTraceFile(); }

std::string DebugTrace::defaultFilePath() { return QDir::homePath().toStdString() + "/ZelkDebug.txt"; }

void DebugTrace::InitTraceSwitch() {
    if (!TraceSwitch.empty()) return;
    const char* value = std::getenv("ZelkDebugTrace");
    // A variable that is set but empty counts as off.
    TraceSwitch = value && *value ? "Y" : "N";
}

void DebugTrace::SetTraceProcedure(const std::string& name) {
    InitTraceSwitch();
    if (isOn()) TraceProcedure = name;
}

void DebugTrace::WriteTraceLine(const std::string& text) {
    InitTraceSwitch();
    if (!isOn()) return;
    if (TraceFile < 0) {
        // The mode given here takes effect only when the file is created, hence the fchmod for one
        // that already exists.
        const int file = ::open(filePath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (file < 0) raiseTraceFileError("open", filePath_, errno);
        ::fchmod(file, S_IRUSR | S_IWUSR);
        TraceFile = file;
    }
    writeAll(TraceFile, "In " + TraceProcedure + ", " + text + "\r\n", filePath_);
}

void DebugTrace::CloseTraceFile() noexcept {
    if (TraceFile < 0) return;
    ::close(TraceFile);
    // Marks the file as closed, so a later line opens it again and a second close does nothing.
    TraceFile = -1;
}

}  // namespace tarnwick
