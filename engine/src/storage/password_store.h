#pragma once
// Alias passwords in the desktop's secret store (the Secret Service, through libsecret), each
// kept under its workspace file and alias name: a workspace file holds none.

#include <optional>
#include <string>

namespace zelk {

// The key under which a workspace's passwords are kept: its file's full path.
std::string WorkspaceSecretKey(const std::string& workspaceFile);

// False when no secret store answers (no session bus or no Secret Service on it).
bool StoreAliasPassword(const std::string& workspaceKey, const std::string& alias, const std::string& password);
// None when the store has no password for the alias or there is no store.
std::optional<std::string> LookUpAliasPassword(const std::string& workspaceKey, const std::string& alias);

}  // namespace zelk
