#pragma once
// The form in which the user store keeps a password (USER_CODE): a version byte, a random
// 16-byte salt and the 32-byte PBKDF2-HMAC-SHA256 of the password under that salt, 49 bytes
// in all. The password itself cannot be had back from it.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnwick {

using PasswordCode = std::vector<std::uint8_t>;

inline constexpr std::size_t kPasswordCodeSize = 49;

// A new code of the password, under a new random salt. Raises when no random salt can be had.
PasswordCode HashPassword(std::string_view password);

// True when the code is a code of this password (letter case and every byte counting); the
// comparison takes the same time wherever the codes differ. A code of another form is false.
bool PasswordMatches(std::string_view password, const PasswordCode& code);

}  // namespace tarnwick
