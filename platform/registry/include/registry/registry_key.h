#pragma once
// The registry that the Windows program read, served on Linux: each key path that the
// program reads is routed to the Linux source that holds the same information (unixODBC for
// the ODBC keys, the program folder for the program's App Paths entry, ORACLE_HOME, the
// desktop's file associations, the desktop-database engine that is always present).
// Key names and value names compare without regard to case, as they do in the registry.
// Nothing is ever written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

inline constexpr std::uint32_t kClassesRoot = 0x80000000u;
inline constexpr std::uint32_t kCurrentUser = 0x80000001u;
inline constexpr std::uint32_t kLocalMachine = 0x80000002u;
inline constexpr std::uint32_t kUsers = 0x80000003u;
inline constexpr std::uint32_t kPerformanceData = 0x80000004u;

// Registry value types as the registry reports them.
enum class ValueType : std::uint32_t { String = 1, ExpandString = 2, Number = 4 };

struct Value {
    ValueType type = ValueType::String;
    std::string text;          // String and ExpandString
    std::uint32_t number = 0;  // Number
};

class KeySource;

// An open key: where it lies below its hive and which source answers for it.
class Key {
public:
    // Opens the key named by names below the hive; nothing when no such key exists.
    static std::optional<Key> open(std::uint32_t hive, const std::vector<std::string>& names);

    // The value of that name ("" is the key's default value); nothing when it is missing.
    std::optional<Value> value(std::string_view name) const;

    // The names of the key's subkeys, in the order the source gives them.
    std::vector<std::string> subkeys() const;

private:
    Key(std::uint32_t hive, std::vector<std::string> names, const KeySource* source, std::size_t depth);

    std::uint32_t hive_;
    std::vector<std::string> names_;
    const KeySource* source_;  // null for a key above every source (e.g. "SOFTWARE")
    std::size_t depth_;        // names_ that lead to the source
};

}  // namespace registry
