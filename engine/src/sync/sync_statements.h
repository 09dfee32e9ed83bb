#pragma once
// The statement templates of the synchronisation operations, each written once, in the form
// that runs where the operation sends it:
// - "{SOURCE}" and "{TARGET}" statements name alias tables and go through the engine's
//   routing: one that also names a classification table of the application database runs
//   there with an external reference (a SELECT ... INTO becomes CREATE TABLE AS), or is split
//   by the routing into a read and a parameterised write for an ODBC target;
// - "{SOURCE2}" and "{TARGET2}" statements run on a side's own native link, in its own SQL;
// - statements naming a classification table without the alias run on the application
//   database's native link.
// A DELETE that names its table by a correlation name is the one form whose text differs
// between the engines: it is built for the engine that runs it.

#include "sql/sql_dialect.h"
#include "sync/sync_definition.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelk::sync_statements {

// --- probes of the preparation: they read no row, but run on the real tables and filters
inline constexpr std::string_view kSourceProbe = "SELECT {s.SALL} FROM {SOURCE} s WHERE {S_FILTER&} (1=2)";
inline constexpr std::string_view kTargetProbe = "SELECT {t.TALL} FROM {TARGET} t WHERE {T_FILTER&} (1=2)";
inline constexpr std::string_view kSourceKeyProbe = "SELECT {s.SKEY} FROM {SOURCE} s WHERE {S_FILTER&} (1=2)";

// --- rows moved through the native library, on the sides' own links
inline constexpr std::string_view kReadSourceRows = "SELECT {s.SALL} FROM {SOURCE2} s {WHERE S_FILTER}";
inline constexpr std::string_view kReadSourceRowByKey = "SELECT {SALL} FROM {SOURCE2} WHERE({SKEY=?&})";
inline constexpr std::string_view kReadSourceValuesByKey = "SELECT {SNOKEY}, {SKEY} FROM {SOURCE2} WHERE({SKEY=?&})";
inline constexpr std::string_view kInsertTargetRow = "INSERT INTO {TARGET2}({TALL}) VALUES({?TALL})";
inline constexpr std::string_view kUpdateTargetRow = "UPDATE {TARGET2} SET {TNOKEY=?,} WHERE {TKEY=?&}";
inline constexpr std::string_view kDeleteTargetRow = "DELETE FROM {TARGET2} WHERE {TKEY=?&}";
inline constexpr std::string_view kDeleteSourceRow = "DELETE FROM {SOURCE2} WHERE {SKEY=?&}";
// The source rows within the source filter, removed on the source's own link.
std::string RemoveSourceRows(SqlDialect sourceDialect);

// --- the choice of the classification method, through the routing
inline constexpr std::string_view kCountSourceRows = "SELECT COUNT(*) AS sCount FROM {SOURCE} s {WHERE S_FILTER}";
inline constexpr std::string_view kCountTargetRows = "SELECT COUNT(*) AS tCount FROM {TARGET} t {WHERE T_FILTER}";
inline constexpr std::string_view kSourceFirstKeyRange =
    "SELECT Max({s.SKEY1}) AS sMax, Min({s.SKEY1}) AS sMin FROM {SOURCE} s {WHERE S_FILTER}";
inline constexpr std::string_view kTargetFirstKeyRange =
    "SELECT Max({t.TKEY1}) AS tMax, Min({t.TKEY1}) AS tMin FROM {TARGET} t {WHERE T_FILTER}";
// The whole target table's largest first key: a value says the table holds rows.
inline constexpr std::string_view kTargetFirstKeyLargest = "SELECT Max({t.TKEY1}) AS tMax FROM {TARGET} t";
// Reads of no row whose fields give a side's key or row columns with their types.
inline constexpr std::string_view kSourceKeyShape = "SELECT {SKEY} FROM {SOURCE} WHERE 1=2";
inline constexpr std::string_view kTargetKeyShape = "SELECT {TKEY} FROM {TARGET} WHERE 1=2";
inline constexpr std::string_view kSourceRowShape = "SELECT {SALL} FROM {SOURCE} WHERE 1=2";
inline constexpr std::string_view kTargetRowShape = "SELECT {TALL} FROM {TARGET} WHERE 1=2";

// --- one side read by the classification on the connection that reaches it: here {SOURCE}
// and {TARGET} stand for the name that connection knows the table by (the table alone, or
// the external reference of a file). The key order is added by the reader.
inline constexpr std::string_view kSideSourceRows = "SELECT {s.SALL} FROM {SOURCE} s {WHERE S_FILTER}";
inline constexpr std::string_view kSideTargetRows = "SELECT {t.TALL} FROM {TARGET} t {WHERE T_FILTER}";
inline constexpr std::string_view kSideSourceKeys = "SELECT {s.SKEY} FROM {SOURCE} s {WHERE S_FILTER}";
inline constexpr std::string_view kSideTargetKeys = "SELECT {t.TKEY} FROM {TARGET} t {WHERE T_FILTER}";
inline constexpr std::string_view kSideSourceKeyShape = "SELECT {s.SKEY} FROM {SOURCE} s WHERE 1=2";
inline constexpr std::string_view kSideTargetKeyShape = "SELECT {t.TKEY} FROM {TARGET} t WHERE 1=2";

// --- key lists that drive a transfer, on the application database's native link
inline constexpr std::string_view kSourceExtraKeyList = "SELECT {SKEY} FROM {SourceExtraKey2}";
inline constexpr std::string_view kSourceLikeKeyList = "SELECT {SKEY} FROM {SourceLikeKey2}";

// --- classification tables filled from one side (SELECT ... INTO the application database)
inline constexpr std::string_view kTargetKeysIntoTargetExtra =
    "SELECT {t.TKEY} INTO {TargetExtraKey} FROM {TARGET} t {WHERE T_FILTER}";
inline constexpr std::string_view kSourceRowsIntoSourceExtra =
    "SELECT {s.SALL} INTO {SourceExtraAll} FROM {SOURCE} s {WHERE S_FILTER}";
inline constexpr std::string_view kSourceKeysIntoSourceExtra =
    "SELECT {s.SKEY} INTO {SourceExtraKey} FROM {SOURCE} s {WHERE S_FILTER}";

// --- classification tables read back
inline constexpr std::string_view kSourceExtraKeys = "SELECT {SKEY} FROM {SourceExtraKey}";
inline constexpr std::string_view kTargetExtraKeys = "SELECT {TKEY} FROM {TargetExtraKey}";
inline constexpr std::string_view kSourceUnlikeRows = "SELECT {SALL} FROM {SourceUnlikeAll}";
inline constexpr std::string_view kTargetUnlikeRows = "SELECT {TALL} FROM {TargetUnlikeAll}";
inline constexpr std::string_view kTargetCommonKeys = "SELECT {TKEY} FROM {TargetCommonKey}";
inline constexpr std::string_view kTargetLikeKeys = "SELECT {TKEY} FROM {TargetLikeKey}";
inline constexpr std::string_view kTargetUnlikeKeys = "SELECT {TKEY} FROM {TargetUnlikeKey}";
inline constexpr std::string_view kSourceLikeKeys = "SELECT {SKEY} FROM {SourceLikeKey}";
inline constexpr std::string_view kInsertedSourceKeys = "SELECT {SKEY} FROM {SUCCESS_SEXTRA}";
inline constexpr std::string_view kUpdatedSourceKeys = "SELECT {SKEY} FROM {SUCCESS_UNLIKE}";
inline constexpr std::string_view kSourceUnlikeValues = "SELECT {s.SNOKEY}, {s.SKEY} FROM {SourceUnlikeAll} s ";
inline constexpr std::string_view kSourceExtraRows = "SELECT {s.SALL} FROM {SourceExtraAll} s ";

// --- writes of a side that the application database reaches (a desktop database or a file)
inline constexpr std::string_view kUpdateTargetFromUnlike =
    "UPDATE {TARGET} t, {SourceUnlikeAll} s SET {t.TNOKEY=s.SNOKEY,} WHERE {t.TKEY=s.SKEY}";
inline constexpr std::string_view kInsertTargetFromExtra =
    "INSERT INTO {TARGET}({TALL}) SELECT {s.SALL} FROM {SourceExtraAll} s";
// Heads of the routed DELETEs whose EXISTS conditions follow. "AS" is what SQLite needs; the
// routing's split of a DELETE for an ODBC target takes it as well.
inline constexpr std::string_view kDeleteFromTargetWhere = "DELETE FROM {TARGET} AS t WHERE ";
inline constexpr std::string_view kDeleteFromSourceWhere = "DELETE FROM {SOURCE} AS s WHERE ";
// The EXISTS condition of a target row whose key the classification table of that name
// holds ("TargetExtraKey", "TargetCommonKey", "TargetLikeKey", "TargetUnlikeKey"). Where the
// pair's target compares a date-time key as texts (ParsedSyncPair::targetTextMoments), the
// target rows are those whose key is among the keys of the target's rows that read as a
// listed key's moment: "(t.k) IN (SELECT x.k FROM {table} s, {TARGET} x WHERE range)", so that
// the target's key index finds them for each listed key.
std::string TargetKeyListed(std::string_view classTable, const ParsedSyncPair& pair);
// The same for a source row and "SourceLikeKey", "SUCCESS_SEXTRA" or "SUCCESS_UNLIKE".
std::string SourceKeyListed(std::string_view classTable, const ParsedSyncPair& pair);

// --- key checks and validation
// The key checks are routed reads of the user's tables: they run where the routing sends them
// (the alias's own engine, or the application database for tables of several aliases), so
// they are written in SQL that SQLite, PostgreSQL and MariaDB all read; a key part is tested
// for null as "(k IS NULL)". The validation statements run in the application database
// (SQLite with the desktop-database functions), the user's tables reached as external
// references. Key and field names go in as the user wrote them.

// Every complete key value that occurs more than once, and every key value with a null part.
std::string DuplicateOrNullKeys(std::string_view table, const std::vector<std::string>& keys, std::string_view filter);
// The member of the referenced keys' union for one referenced table: its key columns named
// "subQ_Fld_0", "subQ_Fld_1"... for the first member, bare for the later ones.
std::string ReferencedKeys(std::string_view table, const std::vector<std::string>& keys, std::string_view filter,
                           bool firstMember);
// The members joined as one union.
std::string UnionOfMembers(const std::vector<std::string>& members);
// The complete referencing keys that match no row of the union, and, for keys of two or more
// columns, the keys that are partly null.
std::string UnmappedKeys(std::string_view table, const std::vector<std::string>& keys, std::string_view filter,
                         std::string_view referencedUnion);

// The column of an expression rule in the validation query: true for a row that passes, false
// for a null outcome too.
std::string ExpressionRuleColumn(std::string_view rule, std::size_t ruleNumber);
// The combinations of the fields that occur more than once in the table.
std::string DuplicatedCombinations(std::string_view table, const std::vector<std::string>& fields);

}  // namespace zelk::sync_statements
