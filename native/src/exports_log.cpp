// Exports of the transfer log and of the ok and bad record files.

#include "record_files.h"
#include "text_copy.h"
#include "transfer_log.h"
#include "vumo/vumo.h"

using namespace vumo;

extern "C" {

int32_t OpenLogFile(const char* path) {
    const std::lock_guard recording(recordingMutex());
    try {
        return transferLog().open(std::string(textOrEmpty(path))) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int32_t CloseLogFile() {
    const std::lock_guard recording(recordingMutex());
    transferLog().close();
    return 0;
}

int32_t WriteLogFile(const char* text, int32_t withHead) {
    const std::lock_guard recording(recordingMutex());
    try {
        return transferLog().writeLine(textOrEmpty(text), withHead != 0);
    } catch (...) {
        return -2;
    }
}

int32_t LogFileReady() {
    const std::lock_guard recording(recordingMutex());
    return transferLog().isOpen() ? 1 : 0;
}

int32_t SetLogHead(const char* head) {
    const std::lock_guard recording(recordingMutex());
    try {
        return transferLog().setHead(textOrEmpty(head)) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int32_t SetLogFields(const char* fields) {
    const std::lock_guard recording(recordingMutex());
    try {
        return transferLog().setFields(textOrEmpty(fields)) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int32_t OpenOkRecordFile(const char* path, const char* fields) {
    const std::lock_guard recording(recordingMutex());
    try {
        return okRecordFile().open(std::string(textOrEmpty(path)), textOrEmpty(fields));
    } catch (...) {
        return -1;
    }
}

int32_t CloseOkRecordFile() {
    const std::lock_guard recording(recordingMutex());
    okRecordFile().close();
    return 0;
}

int32_t OpenBadRecordFile(const char* path, const char* fields) {
    const std::lock_guard recording(recordingMutex());
    try {
        return badRecordFile().open(std::string(textOrEmpty(path)), textOrEmpty(fields));
    } catch (...) {
        return -1;
    }
}

int32_t CloseBadRecordFile() {
    const std::lock_guard recording(recordingMutex());
    badRecordFile().close();
    return 0;
}

}  // extern "C"
