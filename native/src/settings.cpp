/*
 * Holds two strings in one process-wide object, shared by all threads behind a mutex. A caller
 * turns a name into a SettingName, then stores a value or gets a copy of it.
 */
#include "settings.h"

#include "automation/vb_text.h"
#include "text_copy.h"

#include <mutex>

namespace vumo {
namespace {

struct Settings {
    std::mutex mutex;  // the settings are set and read from any thread
    std::string rootDir;
    std::string tempDir;
};

Settings& settings() {
    static Settings values;
    return values;
}

size_t bufferSize(SettingName name) { return name == SettingName::RootDir ? kRootDirBufferSize : kTempDirBufferSize; }

// Returns a reference into the shared object, so the caller must hold the mutex while using it.
std::string& slot(SettingName name) { return name == SettingName::RootDir ? settings().rootDir : settings().tempDir; }

}  // namespace

std::optional<SettingName> settingNamed(std::string_view name) {
    if (automation::equalsNoCase(name, "RootDir")) return SettingName::RootDir;
    if (automation::equalsNoCase(name, "TempDir")) return SettingName::TempDir;
    return std::nullopt;
}

void storeSetting(SettingName name, std::string_view value) {
    // A 99-byte TempDir fits with its terminator; 100 bytes leave the old value.
    if (value.size() >= bufferSize(name)) return;
    const std::lock_guard lock(settings().mutex);
    slot(name) = std::string(value);
}

std::string settingValue(SettingName name) {
    const std::lock_guard lock(settings().mutex);
    return slot(name);
}

}  // namespace vumo
