/*
 * Opens a shared library when the binding is constructed and calls a single entry of it, whose
 * address is fetched by the first report asked for. A missing library or entry becomes a result
 * value and a kept system message, not an exception.
 */
#include "crystal_binding.h"

#include <dlfcn.h>

namespace vumo {
namespace {

constexpr const char* kCrystalLibrary = "p2smon.dll";
constexpr const char* kCreateReportEntry = "CreateReportOnRuntimeDS";

std::string systemError() {
    // dlerror gives null when there is nothing to tell, and a std::string must not be built from
    // null.
    const char* text = dlerror();
    return text ? text : "";
}

}  // namespace

CrystalBinding::CrystalBinding(const std::string& libraryName) {
    module_ = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) lastSystemError_ = systemError();
}

CrystalBinding::~CrystalBinding() {
    if (module_ != nullptr) dlclose(module_);
}

bool CrystalBinding::lookUpPending() const {
    const std::lock_guard lock(mutex_);
    return lookUpPending_;
}

std::string CrystalBinding::lastSystemError() const {
    const std::lock_guard lock(mutex_);
    return lastSystemError_;
}

CrystalResult CrystalBinding::createReport(void* recordset, const char* reportFile, const char* fieldFile,
                                           int32_t overwrite, int32_t designer) {
    // Read without the lock: module_ is set in the constructor and not changed afterwards.
    if (!available()) return CrystalResult::NotLoaded;
    const std::lock_guard lock(mutex_);
    if (entry_ == nullptr && lookUpPending_) {
        // Cleared before the look-up, so a missing entry is not searched for again.
        lookUpPending_ = false;
        // Drops any older message, so that the one read after dlsym is its own.
        dlerror();
        void* address = dlsym(module_, kCreateReportEntry);
        lastSystemError_ = address ? std::string() : systemError();
        entry_ = reinterpret_cast<CreateReportEntry>(address);
    }
    if (entry_ == nullptr) return CrystalResult::EntryMissing;
    return entry_(recordset, reportFile, fieldFile, overwrite, designer) == 1 ? CrystalResult::Created
                                                                              : CrystalResult::EntryFailed;
}

CrystalBinding& crystalBinding() {
    static CrystalBinding binding(kCrystalLibrary);
    return binding;
}

}  // namespace vumo
