#pragma once
// A recordset laid out as fixed-width columns: a header line of the trimmed field names, then
// one line per row of the trimmed values, each column padded with blanks to its width and
// never cut. Two forms:
// - the text table of result windows: a column is as wide as its longest name or value plus
//   one; a Null reads "NULL"; every line ends with CR LF;
// - the fixed-width copy of a result grid: a column is as wide as its longest value plus one,
//   or its name plus one when the name is longer; a Null is blanks; lines are joined by CR LF.
// Both walk the recordset from its first row and leave it at its end.

#include <string>

namespace ado {
class Recordset;
}

namespace tarnwick {

// The text table; "" when anything fails.
std::string RecordsetToTextTable(ado::Recordset& recordset) noexcept;

// The fixed-width copy; errors reach the caller.
std::string RecordsetToFixedText(ado::Recordset& recordset);

}  // namespace tarnwick
