#pragma once
// The error that travels through the engine and the program: an Automation error with a
// 32-bit number, the name of its source and a description. "Re-raise keeping number and
// source" is rethrowing the caught EngineError.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace automation {

// The COM application-error base plus 256: engine and program codes are added to it.
inline constexpr std::int32_t kApplicationErrorBase = static_cast<std::int32_t>(0x80040100u);

// VB run-time error numbers raised by the conversions, collections and file errors of this
// layer.
namespace vb_error {
inline constexpr std::int32_t kInvalidProcedureCall = 5;
inline constexpr std::int32_t kOverflow = 6;
inline constexpr std::int32_t kOutOfMemory = 7;
inline constexpr std::int32_t kSubscriptOutOfRange = 9;
inline constexpr std::int32_t kTypeMismatch = 13;
inline constexpr std::int32_t kBadFileNameOrNumber = 52;
inline constexpr std::int32_t kFileNotFound = 53;
inline constexpr std::int32_t kBadFileMode = 54;
inline constexpr std::int32_t kDiskFull = 61;
inline constexpr std::int32_t kPermissionDenied = 70;
inline constexpr std::int32_t kDiskNotReady = 71;
inline constexpr std::int32_t kPathFileAccessError = 75;
inline constexpr std::int32_t kPathNotFound = 76;
inline constexpr std::int32_t kInvalidUseOfNull = 94;
inline constexpr std::int32_t kDuplicateKey = 457;
}  // namespace vb_error

// The source named by errors of this layer's own conversions and collections.
inline constexpr const char* kRuntimeSource = "Automation";

class EngineError : public std::runtime_error {
public:
    EngineError(std::int32_t number, std::string source, std::string description);

    std::int32_t number() const noexcept { return number_; }
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }

    // The same error with another description, number and source kept.
    EngineError withDescription(std::string description) const;

private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
};

// Raises a VB run-time error of this layer (source kRuntimeSource).
[[noreturn]] void raiseRuntimeError(std::int32_t number, const std::string& description);

}  // namespace automation
