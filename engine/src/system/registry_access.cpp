/*
 * Reads registry values and subkeys through textual paths, and uses them to find program paths and
 * Oracle data sources. A full path is split by ParseRegistryPath into hive, key path and value
 * name; openKey then cuts the key path into names and opens the key, and ReadRegistryValue
 * delivers the value by its type. The ODBC look-ups at the end build their paths under one root
 * and go through these same steps. A key or value that is absent is reported by a result, not by
 * an exception.
 */
#include "zelk/registry_access.h"

#include "automation/collection.h"
#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/vb_text.h"
#include "registry/registry_key.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace zelk {
namespace {

using automation::equalsNoCase;

// Counts blank parts too, since SplitKeyPath applies it before keyNames drops them. A path of 51
// parts passes; a 52nd throws, which openKey turns into "no such key".
constexpr std::size_t kMaxKeyNames = 51;
constexpr std::size_t kSubkeyNameBuffer = 100;
constexpr const char* kOdbcRoot = "HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\";

// The hive name must match exactly, upper case included.
std::optional<std::uint32_t> hiveHandle(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 5> hives{{
        {"HKEY_CLASSES_ROOT", registry::kClassesRoot},
        {"HKEY_CURRENT_USER", registry::kCurrentUser},
        {"HKEY_LOCAL_MACHINE", registry::kLocalMachine},
        {"HKEY_USERS", registry::kUsers},
        {"HKEY_PERFORMANCE_DATA", registry::kPerformanceData},
    }};
    for (const auto& [hiveName, handle] : hives)
        if (hiveName == name) return handle;
    return std::nullopt;
}

// The non-blank key names of a key path whose names are separated by "\", "/" or ",".
std::vector<std::string> keyNames(std::string keyPath) {
    // All separators become commas before the split, so "SOFTWARE\ODBC/ODBC.INI" gives three
    // names. A key whose own name holds a comma therefore cannot be reached.
    ReplaceInKeyPath(keyPath, '\\', ',');
    ReplaceInKeyPath(keyPath, '/', ',');
    std::vector<std::string> names;
    for (auto& name : SplitKeyPath(keyPath, ","))
        if (!name.empty()) names.push_back(std::move(name));
    return names;
}

std::optional<registry::Key> openKey(std::uint32_t hive, const std::string& keyPath) {
    try {
        return registry::Key::open(hive, keyNames(keyPath));
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

std::string odbcValue(const std::string& keyAndValue) {
    std::string value;
    ReadRegistryPath(kOdbcRoot + keyAndValue, value);
    return value;
}

// The first value that can be read wins even when its text is empty; later names are tried only
// when a read fails.
std::string firstOdbcValue(const std::string& key, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        std::string value;
        if (ReadRegistryPath(kOdbcRoot + key + "\\" + name, value)) return value;
    }
    return "";
}

}  // namespace

// Returns 0 on success and -1 when the key or value is missing. Only the output that fits the
// value's type is written, so callers must give text and number their starting values.
std::int32_t ReadRegistryValue(std::uint32_t hive, const std::string& keyPath, const std::string& valueName,
                               std::string& text, std::int32_t& number) {
    auto key = openKey(hive, keyPath);
    if (!key) return -1;
    auto value = key->value(valueName);
    if (!value) return -1;
    switch (value->type) {
    case registry::ValueType::String:
    case registry::ValueType::ExpandString: {
        std::string read = CutAtNul(value->text);
        // Only leading blanks are removed: "  abc " becomes "abc ".
        auto first = read.find_first_not_of(' ');
        text = first == std::string::npos ? "" : read.substr(first);
        return 0;
    }
    case registry::ValueType::Number: number = static_cast<std::int32_t>(value->number); return 0;
    }
    return -1;
}

std::string ReadRegistryString(std::uint32_t hive, const std::string& keyPath, const std::string& valueName) {
    std::string text;
    std::int32_t number = 0;
    if (ReadRegistryValue(hive, keyPath, valueName, text, number) != 0) return "";
    return CutAtNul(text);
}

// Needs two backslashes; with fewer it returns False and leaves the outputs alone. For
// "HKEY_LOCAL_MACHINE\SOFTWARE\ODBC\x" they are at 18 and 32, so the key path is the 13 characters
// "SOFTWARE\ODBC" and the value name is "x". An unknown hive name still returns True with hive
// unchanged, so the caller must set it beforehand.
bool ParseRegistryPath(const std::string& path, std::uint32_t& hive, std::string& keyPath, std::string& valueName) {
    auto first = path.find('\\');
    auto last = path.rfind('\\');
    if (first == std::string::npos || first == last) return false;
    if (auto handle = hiveHandle(std::string_view(path).substr(0, first))) hive = *handle;
    keyPath = path.substr(first + 1, last - first - 1);
    valueName = automation::Trim(std::string_view(path).substr(last + 1));
    return true;
}

// A numeric value also counts as read: the result is True while value stays empty, because the
// number is not passed on.
bool ReadRegistryPath(const std::string& path, std::string& value) {
    value.clear();
    std::uint32_t hive = 0;
    std::string keyPath, valueName;
    if (!ParseRegistryPath(path, hive, keyPath, valueName)) return false;
    std::string text;
    std::int32_t number = 0;
    if (ReadRegistryValue(hive, keyPath, valueName, text, number) != 0) return false;
    value = CutAtNul(text);
    return true;
}

// The path must end with a backslash, because what follows the last one is taken as a value name
// and ignored: without it the parent key's subkeys would be listed. A missing key gives null with
// an empty message; an engine error gives null with its description.
std::shared_ptr<automation::Collection> ListRegistrySubkeys(const std::string& path, std::string& message) {
    message.clear();
    try {
        std::uint32_t hive = 0;
        std::string keyPath, valueName;
        ParseRegistryPath(path, hive, keyPath, valueName);
        auto key = openKey(hive, keyPath);
        if (!key) return nullptr;
        auto names = std::make_shared<automation::Collection>();
        for (const auto& name : key->subkeys()) {
            std::string cut = CutAtNul(name);
            // The longest name listed has 99 characters; the names after a longer one are left out
            // too.
            if (cut.size() >= kSubkeyNameBuffer) break;  // a name that does not fit ends the listing
            names->add(cut, cut);
        }
        return names;
    } catch (const automation::EngineError& failure) {
        message = failure.description();
        return nullptr;
    }
}

std::string FindAppPath(const std::string& exe) {
    const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exe;
    std::string value;
    if (ReadRegistryPath(key + "\\path", value)) return value;
    // The closing backslash leaves the value name empty, which in the Windows registry means the
    // key's default value. It is read only when "path" cannot be.
    if (ReadRegistryPath(key + "\\", value)) return value;
    return "";
}

// Returns the given source when it uses the registered Oracle driver itself; otherwise it looks
// for another source with that driver and the same server. An empty result without a message means
// that the sources could not be listed or none fitted.
std::string FindOracleDsnServer(const std::string& dsn, std::string& message) {
    message.clear();
    const std::string oracleDriver = odbcValue("ODBCINST.INI\\Oracle ODBC Driver\\Driver");
    if (oracleDriver.empty()) {
        message = "Cannot find Oracle ODBC driver";
        return "";
    }
    const std::string key = "ODBC.INI\\" + dsn;
    const std::string driver = odbcValue(key + "\\Driver");
    const std::string server = firstOdbcValue(key, {"ServerName", "Server"});
    if (driver.empty() || server.empty()) {
        message = "Cannot find ODBC DSN " + dsn;
        return "";
    }
    const std::string user = firstOdbcValue(key, {"UserID", "UID"});
    if (driver == oracleDriver) return dsn;

    std::string listMessage;
    auto sources = ListRegistrySubkeys(std::string(kOdbcRoot) + "ODBC.INI\\", listMessage);
    if (!sources) return "";
    std::string remembered;
    for (const auto& item : *sources) {
        const std::string source = item.toString();
        const std::string sourceKey = "ODBC.INI\\" + source;
        if (!equalsNoCase(odbcValue(sourceKey + "\\Driver"), oracleDriver) ||
            !equalsNoCase(odbcValue(sourceKey + "\\ServerName"), server))
            continue;
        const std::string sourceUser = odbcValue(sourceKey + "\\UserID");
        // A source of another user is kept only as a fallback, and the first one stays. With A for
        // u1 and B for u2, asking for u2 returns B, while asking for u3 returns A. When the given
        // source names no user, the first source that fits is returned at once.
        if (!equalsNoCase(sourceUser, user) && !user.empty()) {
            if (remembered.empty()) remembered = source;
            continue;
        }
        return source;
    }
    return remembered;
}

void ReplaceInKeyPath(std::string& text, char find, char replacement) {
    for (char& c : text)
        if (c == find) c = replacement;
}

std::vector<std::string> SplitKeyPath(const std::string& text, const std::string& separator) {
    // An empty separator would be found at every start without moving it on, filling the list with
    // blanks up to the limit.
    const std::string sep = separator.empty() ? "," : separator;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        if (parts.size() == kMaxKeyNames)
            throw std::out_of_range(automation::runtimeErrorText(automation::vb_error::kSubscriptOutOfRange));
        auto at = text.find(sep, start);
        // Empty parts are kept, so "a,,b" gives three parts and an empty text gives one.
        parts.push_back(automation::Trim(
            std::string_view(text).substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) return parts;
        start = at + sep.size();
    }
}

// Without a NUL, find returns npos and the whole text is kept.
std::string CutAtNul(const std::string& text) { return text.substr(0, text.find('\0')); }

}  // namespace zelk
