/*
 * Passes an engine object's file, log and progress requests to the native library and turns its
 * numeric answers into "", an error text or a bool. Text file calls go through fileResult, while
 * log and record calls are static and keep nothing in the object. The object itself holds just the
 * current file's name, set by OpenFile and read by WriteFile2, and the attached progress box.
 */
#include "facade/file_log_services.h"

#include "automation/variant.h"
#include "base/native_error_text.h"
#include "zelk/user_interface.h"

#include "vumo/vumo.h"

#include <cstdint>
#include <utility>

namespace zelk {
namespace {

std::string fileResult(std::int32_t code) { return code == 0 ? std::string() : NativeErrorText(code); }

std::int32_t flag(bool value) { return value ? 1 : 0; }

}  // namespace

std::string FileLogServices::OpenFile(const std::string& fname, bool truncate) {
    const std::int32_t code = ::OpenFile2(fname.c_str(), flag(truncate));
    // The name is remembered only after a successful open, so a failed one leaves the earlier
    // current file in place for WriteFile2.
    if (code == 0) currentFile_ = fname;
    return fileResult(code);
}

std::string FileLogServices::WriteFile(const std::string& fname, const std::string& msg) {
    return fileResult(::WriteFile2(fname.c_str(), msg.c_str()));
}

std::string FileLogServices::CloseFile(const std::string& fname) {
    currentFile_.clear();
    return fileResult(::CloseFile2(fname.c_str()));
}

std::string FileLogServices::SaveStringToFile(const std::string& fname, const std::string& msg, bool truncate) {
    return fileResult(::StringToFile(fname.c_str(), msg.c_str(), flag(truncate)));
}

void FileLogServices::WriteFile2(const std::string& msg) {
    // With no current file the text is dropped silently, and the error text WriteFile may return
    // is not passed on either.
    if (!currentFile_.empty()) WriteFile(currentFile_, msg);
}

void FileLogServices::AttachProgressTextbox(const automation::Variant& txtbox) noexcept {
    try {
        progressBox_ = txtbox.object<ProgressTextBox>();
    } catch (...) {  // nothing may leave this noexcept function
        // Not an object at all: no box, as with any other object that is no text box.
        progressBox_.reset();
    }
}

void FileLogServices::WriteProgressTextbox(std::string msg) { WriteProgressLine(progressBox_.get(), std::move(msg)); }

void FileLogServices::LogProgress(const std::string& text) {
    // The log's answer is ignored on purpose of order: the box gets its line even when the log
    // write fails.
    WriteLogFile(text, false);
    WriteProgressTextbox(text);
}

// The leading :: is needed here and below: without it the name would find this member again, which
// would call itself without end.
bool FileLogServices::OpenLogFile(const std::string& LogName) { return ::OpenLogFile(LogName.c_str()) == 0; }

bool FileLogServices::CloseLogFile() { return ::CloseLogFile() == 0; }

bool FileLogServices::WriteLogFile(const std::string& sentence, bool useHeading) {
    return ::WriteLogFile(sentence.c_str(), flag(useHeading)) == 0;
}

// Unlike its neighbours, this call answers 1 for yes, so it is not compared with 0.
bool FileLogServices::LogFileReady() { return ::LogFileReady() == 1; }

bool FileLogServices::SetLogHead(const std::string& logHead) { return ::SetLogHead(logHead.c_str()) == 0; }

bool FileLogServices::SetLogFields(const std::string& sfields) { return ::SetLogFields(sfields.c_str()) == 0; }

bool FileLogServices::OpenOkRecordFile(const std::string& fname, const std::string& flds) {
    return ::OpenOkRecordFile(fname.c_str(), flds.c_str()) == 0;
}

bool FileLogServices::CloseOkRecordFile() { return ::CloseOkRecordFile() == 0; }

bool FileLogServices::OpenBadRecordFile(const std::string& fname, const std::string& flds) {
    return ::OpenBadRecordFile(fname.c_str(), flds.c_str()) == 0;
}

bool FileLogServices::CloseBadRecordFile() { return ::CloseBadRecordFile() == 0; }

}  // namespace zelk
