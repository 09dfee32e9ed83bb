#pragma once
// Turns the two definition texts of a synchronisation operation into the parsed pair it
// works on, and checks it before any data is touched: a query source is copied into a
// temporary table of the application database, both definitions get their key columns first,
// the filters are cut off and their names prefixed, the key is required, and reads of no row
// make sure both tables, their columns and filters are there and hold no long column where
// the operation cannot move one. Also the small services the operations share: the alias and
// channel of a table reference and the row count of a table.

#include "sync/sync_definition.h"

#include <cstdint>
#include <string>

namespace zelk {

class AliasLookup;
class StatementRunner;
class TempTableNaming;

struct TableAlias {
    std::string name;  // lower-cased
    std::int32_t channel = 0;
};

class SyncPreparation {
public:
    SyncPreparation(AliasLookup& aliases, StatementRunner& runner, TempTableNaming& tempNames)
        : aliases_(aliases), runner_(runner), tempNames_(tempNames) {}

    // Rewrites both texts into their table forms with keys first and their filters cut off.
    // longColumnMode in: False when no long column may take part, True when long columns are
    // allowed outside the source's keys; out (when True came in): True when the target has a
    // long column. Raises engine messages 29 to 32 and 30 (definitions), 58 (no key), 62 (a
    // long column where none may be), 66 (a long source key); a probe that cannot be read (a
    // missing table, column or alias, a filter the database refuses) raises the read's own
    // error. A temporary table already made stays until the engine object goes.
    ParsedSyncPair PrepareSyncDefinitions(std::string& source, std::string& target, bool& longColumnMode);

    // Copies a query source into a new temporary table and names it as the source; puts the
    // target's key positions first on both sides. The temporary table's name, "" for a table
    // source.
    std::string NormalizeSyncDefinitions(std::string& source, std::string& target);

    // Engine message 51 for a reference without "[alias].", 44 for an alias not registered.
    TableAlias ResolveTableAlias(const std::string& table);

    // Marks the pair's date-time keys of a side whose database compares them as the texts they
    // were written as (TextMomentFields: a SQLite file or data source, the desktop database;
    // ParsedSyncPair::sourceTextMoments, targetTextMoments), told by a read of no row of the
    // side's keys; only for a side whose statements the desktop database runs (channels 2 and
    // 3): the native library, which reads and writes a side of an ODBC server, binds such keys
    // as ranges itself.
    void MarkTextMomentKeys(ParsedSyncPair& pair, const TableAlias& source, const TableAlias& target);

    // The rows of the whole table (no filter); -1 when they cannot be counted.
    std::int64_t CountTableRows(const std::string& table);
    // Whether the pair's whole target table (no filter) holds no row; a table whose rows
    // cannot be counted is not empty.
    bool TargetIsEmpty(const ParsedSyncPair& pair);

private:
    void probe(std::string_view templ, const ParsedSyncPair& pair, std::int32_t longColumnCode);
    bool hasLongColumn(std::string_view templ, const ParsedSyncPair& pair);
    KeyFlags textMomentKeys(std::string_view keyShape, const TableAlias& side, const ParsedSyncPair& pair);

    AliasLookup& aliases_;
    StatementRunner& runner_;
    TempTableNaming& tempNames_;
};

}  // namespace zelk
