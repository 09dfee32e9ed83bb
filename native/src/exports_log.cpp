// Exports of the transfer log and of the ok and bad record files.

#include <mutex>

#include "export_guard.h"
#include "record_files.h"
#include "text_copy.h"
#include "transfer_log.h"
#include "vumo/vumo.h"

using namespace vumo;

namespace {

// Runs work on the log or the record files, which the transfers write too: one call at a time;
// any failure gives failureResult.
template <typename Work>
int32_t guardRecording(int32_t failureResult, Work&& work) noexcept {
    // The lock is taken inside the guard, so a failure to lock also becomes failureResult.
    // Transfers hold the same mutex for their whole run, so a call from another thread waits until
    // the transfer ends.
    return guardExportOr(failureResult, [&] {
        const std::lock_guard recording(recordingMutex());
        return work();
    });
}

}  // namespace

extern "C" {

// Turns the log's yes or no into 0 or -1; a thrown failure gives the same -1.
int32_t OpenLogFile(const char* path) {
    return guardRecording(-1, [&] { return transferLog().open(std::string(textOrEmpty(path))) ? 0 : -1; });
}

int32_t CloseLogFile() {
    return guardRecording(codeValue(ErrorCode::Internal), [] {
        transferLog().close();
        return 0;
    });
}

// Passes on writeLine's own result; -2 stands for anything thrown. Any nonzero withHead asks for
// the head.
int32_t WriteLogFile(const char* text, int32_t withHead) {
    return guardRecording(-2, [&] { return transferLog().writeLine(textOrEmpty(text), withHead != 0); });
}

// Gives 0 both for a closed log and for a failure, so 0 only means that the log cannot be counted
// on.
int32_t LogFileReady() {
    return guardRecording(0, [] { return transferLog().isOpen() ? 1 : 0; });
}

int32_t SetLogHead(const char* head) {
    return guardRecording(-1, [&] { return transferLog().setHead(textOrEmpty(head)) ? 0 : -1; });
}

int32_t SetLogFields(const char* fields) {
    return guardRecording(-1, [&] { return transferLog().setFields(textOrEmpty(fields)) ? 0 : -1; });
}

// Hands back the result of open as it is, unlike OpenLogFile, which maps a yes or no.
int32_t OpenOkRecordFile(const char* path, const char* fields) {
    return guardRecording(-1, [&] { return okRecordFile().open(std::string(textOrEmpty(path)), textOrEmpty(fields)); });
}

// Takes the recording mutex like the writers do, so the file is not closed in the middle of a
// running transfer.
int32_t CloseOkRecordFile() {
    return guardRecording(codeValue(ErrorCode::Internal), [] {
        okRecordFile().close();
        return 0;
    });
}

int32_t OpenBadRecordFile(const char* path, const char* fields) {
    return guardRecording(-1,
                          [&] { return badRecordFile().open(std::string(textOrEmpty(path)), textOrEmpty(fields)); });
}

int32_t CloseBadRecordFile() {
    return guardRecording(codeValue(ErrorCode::Internal), [] {
        badRecordFile().close();
        return 0;
    });
}

}  // extern "C"
