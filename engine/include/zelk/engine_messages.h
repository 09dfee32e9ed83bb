#pragma once
// The engine's message table: one text per message code, "$$" marking the places that the
// arguments of a raise fill in turn.

#include <cstdint>
#include <string>
#include <string_view>

namespace zelk {

// A code of the message table (0 to 66; 54 is not used).
using EngineMessageCode = std::int32_t;

inline constexpr EngineMessageCode kLastEngineMessageCode = 66;
inline constexpr EngineMessageCode kFreeTextMessage = 43;

// The stored text of a code, placeholders unfilled ("" for the unused code 54). A code
// outside the table raises the run-time error "Subscript out of range".
const std::string& EngineMessageText(EngineMessageCode code);

// The text of the code with each non-empty argument, in order, put in place of the first
// "$$" left in the text at that moment. Placeholders without an argument stay as "$$".
std::string FormatEngineMessage(EngineMessageCode code, std::string_view arg1 = {}, std::string_view arg2 = {},
                                std::string_view arg3 = {}, std::string_view arg4 = {});

}  // namespace zelk
