/*
 * Turns a password into a storable code and checks a password against such a code. Both ways go
 * through deriveKey with the salt that lies in the code, so the same password gives the same key
 * again. The bytes are laid out as version at 0, salt at 1 to 16 and key at 17 to 48.
 */
#include "common/store/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>
#include <stdexcept>

namespace tarnwick {
namespace {

// Version 1: PBKDF2-HMAC-SHA256, 600,000 iterations (the count that OWASP advises for it).
constexpr std::uint8_t kVersion = 1;
// The code does not record this count, only the version. A changed count under the same version
// would make the codes already stored fail to match.
constexpr int kIterations = 600000;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kKeySize = 32;
static_assert(1 + kSaltSize + kKeySize == kPasswordCodeSize);

using Key = std::array<std::uint8_t, kKeySize>;

Key deriveKey(std::string_view password, const std::uint8_t* salt) {
    // OpenSSL takes the length as an int, so a longer password must be stopped before the cast.
    if (password.size() > static_cast<std::size_t>(INT_MAX)) throw std::length_error("The password is too long.");
    Key key{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(kSaltSize),
                          kIterations, EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1)
        throw std::runtime_error("The password cannot be hashed.");
    return key;
}

}  // namespace

PasswordCode HashPassword(std::string_view password) {
    PasswordCode code(kPasswordCodeSize);
    code[0] = kVersion;
    // Points into the code itself, so the random bytes land in their final place.
    std::uint8_t* salt = code.data() + 1;
    if (RAND_bytes(salt, static_cast<int>(kSaltSize)) != 1) throw std::runtime_error("No random salt can be had.");
    const Key key = deriveKey(password, salt);
    std::copy(key.begin(), key.end(), salt + kSaltSize);
    return code;
}

bool PasswordMatches(std::string_view password, const PasswordCode& code) {
    // The size is tested first, so that an empty or short code is refused before its bytes are
    // read.
    if (code.size() != kPasswordCodeSize || code[0] != kVersion) return false;
    const std::uint8_t* salt = code.data() + 1;
    const Key key = deriveKey(password, salt);
    return CRYPTO_memcmp(key.data(), salt + kSaltSize, kKeySize) == 0;
}

}  // namespace tarnwick
