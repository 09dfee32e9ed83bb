#pragma once
// Reading registry values by hive, key path and value name, or by one registry path
// ("HKEY_LOCAL_MACHINE\SOFTWARE\ODBC\ODBC.INI\lab\Driver"); listing subkeys; finding a
// program's App Paths entry and an Oracle-driver data source of the same server. The
// registry is only read. Failures are reported through the results, never raised.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace automation {
class Collection;
}

namespace zelk {

// 0 on success, else non-zero (-1 for every failure).
std::int32_t ReadRegistryValue(std::uint32_t hive, const std::string& keyPath, const std::string& valueName,
                               std::string& text, std::int32_t& number);
std::string ReadRegistryString(std::uint32_t hive, const std::string& keyPath, const std::string& valueName);
bool ReadRegistryPath(const std::string& path, std::string& value);
bool ParseRegistryPath(const std::string& path, std::uint32_t& hive, std::string& keyPath, std::string& valueName);

// A Collection of the key's subkey names (each under its own name as key) in the order the
// registry gives them; none when the key cannot be opened, with the reason (if any) in message.
std::shared_ptr<automation::Collection> ListRegistrySubkeys(const std::string& path, std::string& message);

std::string FindAppPath(const std::string& exe);
std::string FindOracleDsnServer(const std::string& dsn, std::string& message);

void ReplaceInKeyPath(std::string& text, char find, char replacement);
// The trimmed parts between separators ("" means ","); more than 51 parts raise
// std::out_of_range, as the fixed array of 51 parts overflows.
std::vector<std::string> SplitKeyPath(const std::string& text, const std::string& separator);
std::string CutAtNul(const std::string& text);

}  // namespace zelk
