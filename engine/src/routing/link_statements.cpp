#include "routing/link_statements.h"

#include "aliases/vumo_link.h"
#include "automation/vb_text.h"
#include "jet/error.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_keyword_search.h"

namespace zelk {

LinkStatement ResolvedOnLink(VumoLink& link, const std::string& statement) {
    try {
        auto resolved = jet::resolveStatement([&link](const std::string& sql) { link.ExecDirect(sql); }, statement);
        return {std::move(resolved.sql), std::move(resolved.guard)};
    } catch (const jet::Error& error) {
        RaiseTextError(error.what());
    }
}

std::string WriteVerbStem(const std::string& writeStatement) {
    std::size_t position = 1;
    std::string verb = automation::LCase(NextBlankToken(writeStatement, position));
    if (verb.ends_with("e")) verb.pop_back();
    return verb;
}

}  // namespace zelk
