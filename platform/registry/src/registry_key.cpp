/*
 * Routes a registry path to the source that answers for it. Key::open looks the path up in a fixed
 * table of mounts and keeps the source together with the number of names that led to it.
 * Key::value and Key::subkeys then pass on only the names below that depth. A path that merely
 * leads towards a mount opens as a key without a source, which has no values and takes its subkeys
 * from the table.
 */
#include "key_source.h"

#include <algorithm>
#include <array>

namespace registry {
namespace {

// The source is held as a function, so its object is built only when a mount is first matched.
struct Mount {
    std::uint32_t hive;
    std::vector<std::string_view> path;
    const KeySource& (*source)();
};

// Each registry key the system reads, and the Linux source that answers for it.
const std::array<Mount, 7>& mounts() {
    static const std::array<Mount, 7> table{{
        {kLocalMachine, {"SOFTWARE", "ODBC", "ODBC.INI"}, odbcIniKeys},
        {kLocalMachine, {"SOFTWARE", "ODBC", "ODBCINST.INI"}, odbcInstKeys},
        {kCurrentUser, {"SOFTWARE", "ODBC", "ODBC.INI"}, odbcIniKeys},
        {kLocalMachine, {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "App Paths"}, appPathKeys},
        {kLocalMachine, {"SOFTWARE", "CLASSES"}, classesRootKeys},
        {kLocalMachine, {"SOFTWARE", "ORACLE"}, oracleHomeKeys},
        {kClassesRoot, {}, classesRootKeys},
    }};
    return table;
}

// True when the first names equal the whole of path.
bool startsWith(const std::vector<std::string>& names, const std::vector<std::string_view>& path) {
    // The size test must come first, since std::equal reads as many names as path has.
    if (names.size() < path.size()) return false;
    return std::equal(path.begin(), path.end(), names.begin(),
                      [](std::string_view a, const std::string& b) { return equalsNoCase(a, b); });
}

// True when names lead part of the way to path.
bool leadsTo(const std::vector<std::string>& names, const std::vector<std::string_view>& path) {
    // A complete path is refused here; it belongs to startsWith.
    if (names.size() >= path.size()) return false;
    return std::equal(names.begin(), names.end(), path.begin(),
                      [](const std::string& a, std::string_view b) { return equalsNoCase(a, b); });
}

KeyNames below(const std::vector<std::string>& names, std::size_t depth) {
    return KeyNames(names.begin() + static_cast<std::ptrdiff_t>(depth), names.end());
}

}  // namespace

Value textValue(std::string text) {
    Value value;
    value.type = ValueType::String;
    value.text = std::move(text);
    return value;
}

Key::Key(std::uint32_t hive, std::vector<std::string> names, const KeySource* source, std::size_t depth)
    : hive_(hive), names_(std::move(names)), source_(source), depth_(depth) {}

// The first mount that matches decides, even when its source says no. For
// "SOFTWARE\ODBC\ODBC.INI\Lab" in kLocalMachine the depth is 3 and the source sees only "Lab". The
// empty path of kClassesRoot matches every list of names in that hive.
std::optional<Key> Key::open(std::uint32_t hive, const std::vector<std::string>& names) {
    for (const auto& mount : mounts()) {
        if (mount.hive != hive || !startsWith(names, mount.path)) continue;
        const KeySource& source = mount.source();
        if (!source.hasKey(below(names, mount.path.size()))) return std::nullopt;
        return Key(hive, names, &source, mount.path.size());
    }
    for (const auto& mount : mounts())
        if (mount.hive == hive && leadsTo(names, mount.path)) return Key(hive, names, nullptr, 0);
    return std::nullopt;
}

std::optional<Value> Key::value(std::string_view name) const {
    if (!source_) return std::nullopt;
    return source_->value(below(names_, depth_), name);
}

std::vector<std::string> Key::subkeys() const {
    if (source_) return source_->subkeys(below(names_, depth_));
    std::vector<std::string> next;
    // Several mounts can share the next name. Below "SOFTWARE" in kLocalMachine, two mounts give
    // "ODBC" but it is listed once, followed by "Microsoft", "CLASSES" and "ORACLE".
    for (const auto& mount : mounts()) {
        if (mount.hive != hive_ || !leadsTo(names_, mount.path)) continue;
        // The index is in range because leadsTo accepts only names shorter than the path.
        std::string_view name = mount.path[names_.size()];
        if (std::none_of(next.begin(), next.end(), [&](const std::string& n) { return equalsNoCase(n, name); }))
            next.emplace_back(name);
    }
    return next;
}

}  // namespace registry
