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
#include <string_view>

namespace ado {
class Recordset;
}

namespace tarnwick {

// The text table; "" when anything fails.
std::string RecordsetToTextTable(ado::Recordset& recordset) noexcept;
// The text written before the text table, in one string: a heading on a large table is not
// joined to it by a second copy of the table. Only the text before it when the table fails.
std::string RecordsetToTextTable(std::string_view before, ado::Recordset& recordset) noexcept;

// The fixed-width copy; errors reach the caller.
std::string RecordsetToFixedText(ado::Recordset& recordset);

}  // namespace tarnwick
