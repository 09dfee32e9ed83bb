#pragma once
// The Jet forms that users and the engine both write, translated to SQLite:
//   SELECT list INTO t FROM ...   ->  CREATE TABLE t AS SELECT list FROM ...
//   SELECT [DISTINCT] TOP n ...   ->  SELECT [DISTINCT] ... LIMIT n
// and calls of IsNull(), Left() and Right(), whose names SQLite's grammar reserves,
// renamed to the extension's jet_isnull(), jet_left() and jet_right().

#include <string>
#include <string_view>

namespace jet {

// Throws jet::Error for an unbalanced quote or bracket and for TOP n PERCENT.
std::string rewriteJetForms(std::string_view statement);

}  // namespace jet
