#pragma once
// Reading an executed UPDATE, DELETE or INSERT back: its SET list, its column and VALUES
// lists, its WHERE text and the literals the record editor writes, and the SELECT texts that
// read the rows it touched again by their key columns. Parsers raise when a statement lacks
// the parts they need (no SET, an item without "=", fewer values than columns), before any
// recordset changes.

#include "automation/collection.h"
#include "sqltext/literals.h"
#include "ui/user_interface.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The items of a text split at any separator character outside quotes ('...', "...") and
// parentheses (not nested); items trimmed, an item holding "(" passed through NormaliseToDate.
// An empty text gives one empty item; a separator at the end an empty last item.
std::vector<std::string> SplitOutsideQuotes(std::string_view text, std::string_view separators,
                                            ui::UserInterface& userInterface);

// An item holding TO_DATE(...) or TO_TIMESTAMP(...) with the date between its first quotes
// written as the general date text (with its fraction of a second), between single quotes, in
// place of the call. An unreadable date is shown and the
// item is returned unchanged.
std::string NormaliseToDate(const std::string& item, ui::UserInterface& userInterface);

// A literal's value: quotes ('...', "...", #...#) taken off, '' inside single quotes read as
// one quote; a binary literal (X'..' or '\x..'::bytea) gives its hexadecimal digits. The word
// NULL outside quotes, in any case, gives a Null value; any other unquoted text that is no
// number, TRUE or FALSE is an expression and gives an error value that no field takes.
automation::Variant StripQuotes(std::string_view text);

// The statement as the local result reads it: each quoted text as the session read it (its
// backslash escapes undone where the session reads them), written with only its quotes doubled,
// each name quoted with the identifier quote in brackets, as a recordset filter names a field,
// and each SQLite range of the texts of a moment as the range of the moment, which the local
// result's date-times hold (sqltext::dateTimeRangesAsMoments). The parsers and filters below
// then read the values the server stored.
std::string LocalStatementText(std::string_view statement, const sqltext::LiteralRules& rules,
                               std::string_view identifierQuote);

// The condition after the keyword WHERE (""), the statement cut before it.
std::string CutWhereClause(std::string& statement);

// The values of the SET list by column name (Null for NULL), where receives the WHERE text,
// names (when given) the columns in order, without their quotes. A column named twice raises.
void ParseUpdateStatement(std::string statement, std::string& where, automation::Collection& values,
                          std::vector<std::string>* names, ui::UserInterface& userInterface);

// The values of the VALUES list by column name (without its quotes); written (when given)
// receives each value as the statement writes it. Values beyond the columns are ignored.
void ParseInsertStatement(std::string statement, automation::Collection& values, automation::Collection* written,
                          ui::UserInterface& userInterface);

// The text between the first "(" and the next ")", the statement cut to what follows.
std::string TakeColumnList(std::string& statement);

// "insert": the column list between "(" and ")" before VALUES; "update": the SET columns not
// in exclude, joined by ","; "" otherwise or when the parts are missing.
std::string StatementColumnList(std::string_view statement, std::string_view kind,
                                const std::vector<std::string>* exclude, ui::UserInterface& userInterface);

// The SELECT that reads the rows of an executed statement again: for "update" the key
// columns and the changed non-key columns under the statement's own condition (items: the key
// names); for "insert" the inserted columns under the key conditions (items). "" when there
// are no columns to read.
std::string BuildReselectQuery(std::string statement, std::string_view table, std::string_view kind,
                               const std::vector<std::string>& items, ui::UserInterface& userInterface);

// No item equals the value (case counts).
bool NotInCollection(const std::vector<std::string>& items, std::string_view value);
// The items joined by the separator ("," when it is empty).
std::string JoinItems(const std::vector<std::string>& items, std::string_view separator);

}  // namespace tarnwick
