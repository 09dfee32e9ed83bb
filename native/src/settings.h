#pragma once
// The library's two process-wide settings: "RootDir" (stored and handed back) and "TempDir"
// (the folder in front of result-schema file names).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vumo {

enum class SettingName { RootDir, TempDir };

// Room a caller's GetSetting buffer has for each setting, terminator included.
constexpr size_t kRootDirBufferSize = 600;
constexpr size_t kTempDirBufferSize = 100;

// The setting a name denotes ("RootDir", "TempDir", without regard to case), if any.
std::optional<SettingName> settingNamed(std::string_view name);

// Stores a value; a value that a caller's buffer could not take back whole is refused and
// the setting keeps its value (a cut folder name would name another folder).
void storeSetting(SettingName name, std::string_view value);

std::string settingValue(SettingName name);

}  // namespace vumo
