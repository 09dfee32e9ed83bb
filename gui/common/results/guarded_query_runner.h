#pragma once
// The guarded query runner: every statement that a user runs from a query window. A plain
// SELECT (its first word after the alias prefix, no ";", none of INTO, DISTINCT and CREATE) is
// read as one recordset, after a count of its rows when its select list calls no aggregate and
// it has no GROUP BY; above 2500 counted rows the user chooses how many to fetch. Anything
// else is executed as a batch of results. Count and run go through the engine thread with the
// busy cursor on and the window's grid disabled; a run that ends is timed into the program's
// QueryTimeText.

#include "automation/collection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace zelk {
class ITarnwick;
}

namespace tarnwick {

class ProgramContext;

// Above this many counted rows the user is asked how many to fetch.
inline constexpr std::int32_t kRowGuardThreshold = 2500;

// Runs the statement (which the caller has prefixed with its alias) and returns its results: for
// a guarded SELECT a new collection holding the one recordset read, else the collection of
// SQLExecute. Without the guard every statement goes to SQLExecute. When the user closes the
// row-count question without a choice nothing runs and the result is none. Errors reach the
// caller; the pointer and the grid (which may be none) come back in every case.
std::shared_ptr<automation::Collection> RunSafeQuery(ProgramContext& context, QWidget* window,
                                                     const std::string& statement, zelk::ITarnwick& engine,
                                                     QWidget* grid, bool guard);

// True for a statement that the runner reads as one recordset.
bool IsGuardedSelect(std::string_view statement);

// The statement that counts a guarded SELECT's rows: the text up to and with its SELECT, then
// " COUNT(*) ", then the text from its FROM, cut before its ORDER. "" when it is not counted:
// the select list calls an aggregate, the statement groups, or it has no FROM after SELECT.
std::string CountStatement(std::string_view statement);

// True when the upper-case select list calls COUNT, MAX, MIN, AVG or SUM: the word at the start
// or after "," or white, followed by "(" (white between allowed).
bool HasAggregateCall(std::string_view selectList);

// Runs the count statement; true with its value in count, false (count unchanged) when it fails
// or gives no whole number. A count that the user cancels raises the cancellation.
bool CountRows(ProgramContext& context, QWidget* owner, const std::string& countStatement, zelk::ITarnwick& engine,
               std::int32_t& count);

}  // namespace tarnwick
