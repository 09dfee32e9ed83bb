#pragma once
// The library's error codes, their message texts and the exception that carries them.
//
// Each code 0 to -35 has one process-wide error record holding the code's current argument,
// the text that replaces the "$" of the code's message. Raising a code with an argument sets
// that record; the argument stays until the same code is raised again.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vumo {

enum class ErrorCode : int32_t {
    Ok = 0,
    InvalidHandle = -1,
    TooManyConnections = -2,
    TooManyQueryObjects = -3,
    InvalidConnectionString = -4,
    SqlError = -5,
    InvalidArraySize = -11,
    UnknownDataType = -12,
    BindingIncomplete = -13,
    ArrayEnlarged = -14,
    Internal = -15,
    BadParameterCount = -16,
    CannotCreateFile = -17,
    TypeNotSupported = -19,
    BadConversion = -20,
    OutOfMemory = -21,
    LongColumnInQuery = -22,
    CannotGetColumnInfo = -23,
    NoData = -28,
    CannotOpenFile = -29,
    CannotReadFile = -30,
    CannotWriteFile = -31,
    FileNotOpened = -32,
    CannotCloseFile = -33,
    UnbalancedTag = -34,
    TooManyFiles = -35,
};

constexpr int32_t kLowestErrorCode = -35;

constexpr int32_t codeValue(ErrorCode code) { return static_cast<int32_t>(code); }

// Message text of a code from 0 to -35 as it stands in the table ("$" not filled in); empty
// for any other code.
std::string_view errorTemplate(int32_t code);

// The current argument of a code's record; empty for a code outside 0 to -35.
const std::string& errorArgument(int32_t code);

// The message with the record's argument in place of the first "$".
std::string renderErrorText(int32_t code);

// The exception of the library; never leaves an export.
class VumoError : public std::exception {
public:
    explicit VumoError(ErrorCode code) : code_(codeValue(code)) {}
    int32_t code() const noexcept { return code_; }
    const char* what() const noexcept override;

private:
    int32_t code_;
};

// Sets the code's record argument and throws VumoError for it.
[[noreturn]] void raiseError(ErrorCode code, std::string_view argument = {});

}  // namespace vumo
