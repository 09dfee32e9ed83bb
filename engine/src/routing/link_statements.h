#pragma once
// Statements that the engine hands to the native library's transfers: those for the
// application database's native link with their external references made reachable while
// they run, and the lines that log a transfer's outcome.

#include "jet/statement_resolver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zelk {

class VumoLink;

// A statement for the application database's native link, with the external references it
// names reachable (attached files, temporary tables of other sources) while it lives.
struct LinkStatement {
    std::string sql;
    jet::ReferenceGuard references;
};

// Raises engine message 43 with the desktop layer's text for a reference it cannot reach.
LinkStatement ResolvedOnLink(VumoLink& link, const std::string& statement);

// The log lines of a transfer's outcome, named by the write statement's verb: "12 rows
// updated successfully." and, when rows failed, "3 rows failed to be updated.".
std::vector<std::string> TransferOutcomeLines(const std::string& writeStatement, std::int64_t written,
                                              std::int64_t failed);

// The log line of a transfer that failed part-way: "5502 rows inserted before the failure.";
// when the session was lost while further rows were being committed, the line says that
// whether the server kept them is unknown.
std::string TransferFailureLine(const std::string& writeStatement, std::int64_t written,
                                bool commitOutcomeUnknown = false);

}  // namespace zelk
