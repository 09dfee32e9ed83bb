#include "zelk/scramble_keys.h"

#include <cstdlib>

namespace zelk {
namespace {

// Defaults: a digit key of 11 digits and a text key of 13 characters for workspace files,
// 7 digits and 13 characters for the user store.
constexpr const char* kWorkspaceDigitKey = "47315926431";
constexpr const char* kWorkspaceTextKey = "Qm7Tw2Rk9Lx4P";
constexpr const char* kUserStoreDigitKey = "5273146";
constexpr const char* kUserStoreTextKey = "Zk3Nv8Hd2Wq6J";

std::string setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

}  // namespace

ScrambleKeys WorkspaceScrambleKeys() {
    return {setting("TARNWICK_WORKSPACE_DIGIT_KEY", kWorkspaceDigitKey),
            setting("TARNWICK_WORKSPACE_TEXT_KEY", kWorkspaceTextKey)};
}

ScrambleKeys UserStoreScrambleKeys() {
    return {setting("TARNWICK_USERSTORE_DIGIT_KEY", kUserStoreDigitKey),
            setting("TARNWICK_USERSTORE_TEXT_KEY", kUserStoreTextKey)};
}

}  // namespace zelk
