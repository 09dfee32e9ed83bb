#pragma once
// The engine object's services over the native library's files: text files kept open in its
// slots (one of them the object's current file), the transfer log, the ok- and bad-record
// files; and the progress box a caller attaches. File operations answer "" or the library's
// message; log and record operations answer whether the library succeeded. None raises.

#include <memory>
#include <string>

namespace automation {
class Variant;
}

namespace zelk {

class ProgressTextBox;

class FileLogServices {
public:
    // --- text files
    std::string OpenFile(const std::string& fname, bool truncate);
    std::string WriteFile(const std::string& fname, const std::string& msg);
    std::string CloseFile(const std::string& fname);
    std::string SaveStringToFile(const std::string& fname, const std::string& msg, bool truncate);
    void WriteFile2(const std::string& msg);

    // --- the progress box
    void AttachProgressTextbox(const automation::Variant& txtbox) noexcept;
    void DetachProgressTextBox() noexcept { progressBox_.reset(); }
    void WriteProgressTextbox(std::string msg);
    // The line into the log (when one is open) and into the progress box (when one is attached).
    void LogProgress(const std::string& text);

    // --- the transfer log and the record files
    static bool OpenLogFile(const std::string& LogName);
    static bool CloseLogFile();
    static bool WriteLogFile(const std::string& sentence, bool useHeading);
    static bool LogFileReady();
    static bool SetLogHead(const std::string& logHead);
    static bool SetLogFields(const std::string& sfields);
    static bool OpenOkRecordFile(const std::string& fname, const std::string& flds);
    static bool CloseOkRecordFile();
    static bool OpenBadRecordFile(const std::string& fname, const std::string& flds);
    static bool CloseBadRecordFile();

private:
    std::shared_ptr<ProgressTextBox> progressBox_;
    std::string currentFile_;
};

}  // namespace zelk
