#pragma once
// Whether a statement reads exactly one table, and which: the record tools edit or browse a
// result only when they can name its table and alias; the query windows' edit state of a result
// and the record tools' refusals follow from it.

#include <string>
#include <string_view>

namespace ado {
class Recordset;
}
namespace automation {
class Variant;
}

namespace tarnwick {

// True when the statement reads one table of one alias. The alias is the text before the first
// colon, trimmed, or, without a colon, the bracketed name before the first "]."; the FROM part
// runs from FROM to WHERE (or GROUP BY, HAVING, ORDER BY, or the end). A FROM part written
// "[alias].table" names its alias, which must be the same (compared without regard to case);
// the table is the first name of the FROM part without that prefix ("emp e" gives emp, a
// quoted name keeps its quotes, owner.table keeps its owner). False without FROM, for
// a list, a JOIN, a UNION or a sub-select in FROM, and without an alias; both outputs are then
// empty.
bool ParseSingleTableQuery(const std::string& statement, std::string& alias, std::string& table);

// What a query window holds as its edit query when its result joins tables or views: the
// record tools may browse it but not edit it.
inline constexpr const char* kOnlyBrowse = "Only RiRoro";

// The result is a recordset (an object reference that holds one).
bool IsRecordsetResult(const automation::Variant& result);

// A query window's edit query, alias and table after its query gave a result: none for a
// result that is not a recordset; the statement's table and alias when it reads one table;
// else kOnlyBrowse.
void NoteEditableResult(bool recordset, std::string& query, std::string& alias, std::string& table);

// Why the record editor refuses the window's result ("" when it may edit it): the grid shows
// no result or the window has no edit query, or the result may only be browsed.
std::string RecordEditorRefusal(bool gridShowsResult, const std::string& query);

// Why the record browser refuses the window's result ("" when it may browse it): as the editor,
// except that joined results may be browsed, and an empty result is refused.
std::string RecordBrowserRefusal(bool gridShowsResult, const std::string& query, const ado::Recordset* rows);

// The name the trimmed text begins with, as written: its parts joined by dots, each a plain
// word or a quoted name ("my table", `x`, [y z]) with its quotes, so that schema."Order Lines"
// is one name.
std::string FirstNameToken(std::string_view text);

}  // namespace tarnwick
