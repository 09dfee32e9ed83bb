#pragma once
// Statements that the engine hands to the native library's transfers: those for the
// application database's native link with their external references made reachable while
// they run, and the verb that the transfer's log lines name.

#include "jet/statement_resolver.h"

#include <string>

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

// The stem of a write statement's verb, lower case, before "ed": "insert", "updat", "delet".
std::string WriteVerbStem(const std::string& writeStatement);

}  // namespace zelk
