#include "sync/key_checks.h"

#include "facade/not_built_yet.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_lists.h"
#include "zelk/text_values.h"

namespace zelk {

KeyCheckDefinition ParseKeyCheckDefinition(std::string_view text) {
    const std::size_t open = text.find('(');
    const std::size_t close = text.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) RaiseEngineError(41);
    KeyCheckDefinition definition{TrimBlankChars(text.substr(0, open)),
                                  SplitList(text.substr(open + 1, close - open - 1), ","), {}};
    const std::string rest = TrimBlankChars(text.substr(close + 1));
    if (rest.empty()) return definition;
    if (rest.size() < 3 || !SameText(rest.substr(0, 3), "on ")) RaiseEngineError(41);
    definition.filter = TrimBlankChars(std::string_view(rest).substr(3));
    return definition;
}

bool KeyChecks::CheckUniqueness(const std::string&, std::shared_ptr<ado::Recordset>&) {
    RaiseNotBuiltYet("CheckUniqueness");
}

bool KeyChecks::CheckKeyMapping(std::string&, std::shared_ptr<ado::Recordset>&, std::string&, const std::string&,
                                const std::string&, const std::string&, const std::string&) {
    RaiseNotBuiltYet("CheckKeyMapping");
}

}  // namespace zelk
