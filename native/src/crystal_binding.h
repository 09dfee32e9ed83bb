#pragma once
// The binding to the Crystal Reports active-data library, loaded by name. The entry that
// builds a report from a recordset is looked up once, on first use, and any thread may call it:
// one report is made at a time. Where no such library is installed (always on Linux) the
// binding is simply unavailable.

#include <cstdint>
#include <mutex>
#include <string>

namespace vumo {

// Results of createReport; these are not error codes of the library.
enum class CrystalResult : int32_t {
    Created = 0,
    NotLoaded = -1,
    EntryMissing = -2,
    EntryFailed = -3,
};

class CrystalBinding {
public:
    explicit CrystalBinding(const std::string& libraryName);
    CrystalBinding(const CrystalBinding&) = delete;
    CrystalBinding& operator=(const CrystalBinding&) = delete;
    ~CrystalBinding();

    bool available() const { return module_ != nullptr; }
    bool lookUpPending() const;
    std::string lastSystemError() const;

    // Hands the recordset and the two file paths to the report entry.
    CrystalResult createReport(void* recordset, const char* reportFile, const char* fieldFile, int32_t overwrite,
                               int32_t designer);

private:
    using CreateReportEntry = int32_t (*)(void*, const char*, const char*, int32_t, int32_t);

    void* module_ = nullptr;
    mutable std::mutex mutex_;  // guards the look-up and its outcome, and the report entry's calls
    CreateReportEntry entry_ = nullptr;
    bool lookUpPending_ = true;
    std::string lastSystemError_;
};

// The process's binding to "p2smon.dll".
CrystalBinding& crystalBinding();

}  // namespace vumo
