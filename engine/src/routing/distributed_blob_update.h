#pragma once
// A distributed UPDATE that carries long values: the pairs of target and source keys are read
// across both aliases, then each target row is updated from its source row, read on the
// source alias's own connection, so that long values never pass through the application
// database.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

class AliasLookup;
class EngineLog;
class StatementRunner;

// "update [a].ORDERS o, [b].NEWORD n set o.qty = n.qty where o.id = n.id" taken apart.
struct KeyedUpdatePlan {
    // "select o.id, n.id from [a].ORDERS o, [b].NEWORD n where o.id = n.id": the target keys,
    // then the source keys.
    std::string keyPairQuery;
    std::string sourceAlias;  // "b", lower case
    std::string targetAlias;  // "a"
    // "select n.qty from [b].NEWORD n where id=?": the new values of one source row.
    std::string sourceRowQuery;
    // "update [a].ORDERS set qty=? where id=?": the new values, then the target keys.
    std::string targetUpdate;
    // The key columns whose conditions end sourceRowQuery and targetUpdate ("id").
    std::vector<std::string> targetKeys;
    std::vector<std::string> sourceKeys;
    // "select o.id from [a].ORDERS o where 1=2": the target keys' columns.
    std::string targetKeyShape;
};

// The table list is the FROM clause before WHERE, else the text between UPDATE and SET; the
// target is the item whose correlation name qualifies the SET columns (the last item when
// none does), the source the first other item. Correlation names compare without regard to
// case. Raises engine messages 47 (an unclosed quote), 57 (three or more aliases), 48 (SET
// columns without qualifier), 50 (an assignment without "="), 46 (no WHERE, a table list of
// one item, no key of either side) and 43 with "Not currently supported" (a value qualified by
// another table than the source) or "only one table can be updated".
// rangedTargetKeys: target keys that are date-times the target compares as texts, named as the
// statement names them (bare, "quoted", [bracketed]); each comparison of one with a source column in the condition
// ("o.at = n.at", either way round) becomes in keyPairQuery the range of the target's texts that read as the source
// value's moment (sqltext::joinedDateTimeRange), which the query, run in the desktop database, reads.
KeyedUpdatePlan PlanKeyedUpdate(std::string_view statement, const std::vector<std::string>& rangedTargetKeys = {});

// Runs the statement: one update of the target for each key pair that has a source row.
// Returns the updates executed.
std::int32_t WriteBlobDistributedUpdate(AliasLookup& aliases, StatementRunner& runner, EngineLog& log,
                                        const std::string& statement);

}  // namespace zelk
