/*
 * Looks up a message by code in the shared table and fills its "$$" marks in a copy, so the table
 * itself stays unchanged.
 */
#include "zelk/engine_messages.h"

#include "base/engine_library.h"
#include "zelk/sql_keyword_search.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

#include <array>

namespace zelk {

// Codes 0 to 66 are valid; a negative code or 67 raises the subscript error.
const std::string& EngineMessageText(EngineMessageCode code) {
    const auto& table = engineLibrary().messages;
    if (code < 0 || code >= static_cast<EngineMessageCode>(table.size()))
        automation::raiseRuntimeError(automation::vb_error::kSubscriptOutOfRange);
    return table[static_cast<std::size_t>(code)];
}

std::string FormatEngineMessage(EngineMessageCode code, std::string_view arg1, std::string_view arg2,
                                std::string_view arg3, std::string_view arg4) {
    std::string text = EngineMessageText(code);
    // An empty argument uses up no mark: code 4 with "" and "Sheet2" gives "Sheet2 does not
    // contain worksheet $$".
    for (std::string_view arg : {arg1, arg2, arg3, arg4})
        if (!arg.empty()) ReplaceFirst(text, "$$", arg);
    return text;
}

}  // namespace zelk
