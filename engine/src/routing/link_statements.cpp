/*
 * Prepares a statement to run on a native link and words the log lines for a transfer's result.
 * The resolver may run SQL of its own on the link through the callback, and the guard it returns
 * travels with the rewritten statement.
 */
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
        // The guard moves out with the SQL, so the caller has to keep the whole LinkStatement
        // until the statement has run.
        return {std::move(resolved.sql), std::move(resolved.guard)};
    } catch (const jet::Error& error) {
        RaiseTextError(error.what());
    }
}

namespace {

// "insert" -> "insert", "update" -> "updat": the stem before "ed".
std::string verbStem(const std::string& writeStatement) {
    std::size_t position = 1;
    // Lower case first, so that "UPDATE" also loses its "e" and reads "updated".
    std::string verb = automation::LCase(NextBlankToken(writeStatement, position));
    if (verb.ends_with("e")) verb.pop_back();
    return verb;
}

}  // namespace

std::vector<std::string> TransferOutcomeLines(const std::string& writeStatement, std::int64_t written,
                                              std::int64_t failed) {
    const std::string verb = verbStem(writeStatement);
    std::vector<std::string> lines{std::to_string(written) + " rows " + verb + "ed successfully."};
    if (failed > 0) lines.push_back(std::to_string(failed) + " rows failed to be " + verb + "ed.");
    return lines;
}

std::string TransferFailureLine(const std::string& writeStatement, std::int64_t written, bool commitOutcomeUnknown) {
    const std::string line = std::to_string(written) + " rows " + verbStem(writeStatement) + "ed before the failure";
    // The text is set between "; " and ".", so it needs no punctuation of its own.
    return commitOutcomeUnknown ? line + "; " + kCommitOutcomeUnknownText + "." : line + ".";
}

}  // namespace zelk
