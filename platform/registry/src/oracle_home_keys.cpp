// HKEY_LOCAL_MACHINE\SOFTWARE\ORACLE: the Oracle client home is ORACLE_HOME. The three
// places where Oracle's Windows installers keep it all answer with it.

#include "key_source.h"

#include <cstdlib>

namespace registry {
namespace {

// An empty variable counts as unset. The environment is read at each call, so no copy of the home
// is kept between calls.
std::optional<std::string> oracleHome() {
    const char* home = std::getenv("ORACLE_HOME");
    if (!home || !*home) return std::nullopt;
    return std::string(home);
}

// True when names are the beginning of expected: "ORACLE_HOMES" alone matches the pair
// "ORACLE_HOMES", "ORACLE1", and an empty list matches everything. The size test comes first
// because the loop steps through expected without checking for its end.
bool matches(const KeyNames& names, std::initializer_list<std::string_view> expected) {
    if (names.size() > expected.size()) return false;
    auto it = expected.begin();
    for (const auto& name : names)
        if (!equalsNoCase(name, *it++)) return false;
    return true;
}

bool fullMatch(const KeyNames& names, std::initializer_list<std::string_view> expected) {
    return names.size() == expected.size() && matches(names, expected);
}

class OracleHomeKeys final : public KeySource {
public:
    bool hasKey(const KeyNames& names) const override {
        // Without a client home only the mount point itself exists.
        if (!oracleHome()) return names.empty();
        // Matching by beginnings makes the keys on the way, such as "ALL_HOMES", exist as well.
        return matches(names, {"HOME0"}) || matches(names, {"ORACLE_HOMES", "ORACLE1"}) ||
               matches(names, {"ALL_HOMES", "ID0"});
    }

    // Values need the full path, so the keys on the way have none. The home is named "ORACLE_HOME"
    // in two of the places and "PATH" under "ALL_HOMES\ID0".
    std::optional<Value> value(const KeyNames& names, std::string_view name) const override {
        auto home = oracleHome();
        if (!home) return std::nullopt;
        if ((fullMatch(names, {"HOME0"}) || fullMatch(names, {"ORACLE_HOMES", "ORACLE1"})) &&
            equalsNoCase(name, "ORACLE_HOME"))
            return textValue(*home);
        if (fullMatch(names, {"ALL_HOMES", "ID0"}) && equalsNoCase(name, "PATH")) return textValue(*home);
        return std::nullopt;
    }

    std::vector<std::string> subkeys(const KeyNames& names) const override {
        if (!oracleHome()) return {};
        if (names.empty()) return {"HOME0", "ORACLE_HOMES", "ALL_HOMES"};
        if (fullMatch(names, {"ORACLE_HOMES"})) return {"ORACLE1"};
        if (fullMatch(names, {"ALL_HOMES"})) return {"ID0"};
        return {};
    }
};

}  // namespace

const KeySource& oracleHomeKeys() {
    static const OracleHomeKeys keys;
    return keys;
}

}  // namespace registry
