#pragma once
// Raising the engine's errors: an automation::EngineError whose number is the application
// error base (0x80040100) plus the message code, with the source "Quillmoor" for engine
// messages and "Zelk" for the quote-aware list split.

#include "zelk/engine_messages.h"

#include "automation/engine_error.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace zelk {

inline constexpr const char* kEngineErrorSource = "Quillmoor";
inline constexpr const char* kCodeErrorSource = "Zelk";

constexpr std::int32_t EngineErrorNumber(std::int32_t code) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(automation::kApplicationErrorBase) +
                                     static_cast<std::uint32_t>(code));
}

bool IsEmptyText(std::string_view text);

[[noreturn]] void RaiseEngineError(EngineMessageCode code, std::string_view arg1 = {}, std::string_view arg2 = {},
                                   std::string_view arg3 = {}, std::string_view arg4 = {});
// Engine message 43: the text is the whole description.
[[noreturn]] void RaiseTextError(std::string_view text);
[[noreturn]] void RaiseCodeError(std::string_view text, std::int16_t code);

// Whether the failure is the native library's refusal of long columns in an ordinary read
// ("Do not include LongVarChar/LongVarBinary field in regular query."), which a read through
// the blob path can take instead.
bool IsLongColumnsRefusal(const std::exception& failure);

// Called inside a catch block: the description of the error being handled (an EngineError's
// description, another exception's text).
std::string CurrentErrorDescription();

// Called inside a catch block: raises the error being handled again with its number and
// source; the description is replaced when one is given. Errors that are not EngineErrors
// are rethrown unchanged. Outside a handler it raises engine message 23.
[[noreturn]] void ReRaiseError(std::string_view description = {});

}  // namespace zelk
