#pragma once
// Alias passwords in the desktop's secret store (the Secret Service, through libsecret), each
// kept under its workspace file and alias name and bound to the connection it was given for:
// a workspace file holds none, and a password goes only to the connection it belongs to.

#include <optional>
#include <string>

namespace zelk {

// The key under which a workspace's passwords are kept: its file's full path.
std::string WorkspaceSecretKey(const std::string& workspaceFile);

// The connection a password was given for: the data source (or the database file), the
// server that the data source reaches as odbc.ini describes it, and the user.
struct PasswordBinding {
    std::string source;
    std::string server;
    std::string user;
};

// The binding of an alias's connection values (as a workspace line holds them); the data
// source's server is read from the driver manager's odbc.ini now.
PasswordBinding BindingOf(const std::string& dsn, const std::string& database, const std::string& user);

// False when no secret store answers (no session bus or no Secret Service on it).
bool StoreAliasPassword(const std::string& workspaceKey, const std::string& alias, const PasswordBinding& binding,
                        const std::string& password);
// None when the store has no password for the alias bound to that connection, or there is no
// store.
std::optional<std::string> LookUpAliasPassword(const std::string& workspaceKey, const std::string& alias,
                                               const PasswordBinding& binding);
// Removes every password kept for the alias of the workspace, whatever its binding.
void ForgetAliasPassword(const std::string& workspaceKey, const std::string& alias);

}  // namespace zelk
