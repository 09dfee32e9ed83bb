/*
 * Serves tables held in memory to SQLite as virtual tables, and builds such tables from plain
 * texts. Creating a table runs the loader registered with the module and keeps its result in the
 * vtab; cursors then step through those rows by position. Rows are not changed after loading, so
 * several cursors can share one table. Column types are derived in tableFromTexts by trying the
 * narrowest kind first, and values are converted once the kinds are settled.
 */
#include "memory_table.h"

#include <charconv>
#include <memory>

#include "automation/vb_text.h"
#include "jet/error.h"
#include "result_values.h"
#include "sql_scanner.h"

namespace jet {
namespace {

// Ordered from narrowest to widest: tableFromTexts widens a column by adding 1 to the value.
enum class TextKind { Integer, Real, Text };

// The whole text must be used up, so "12 " is no number. An integer too large for 64 bits fails as
// Integer but can still pass as Real.
bool parsesAs(std::string_view text, TextKind kind) {
    const char* last = text.data() + text.size();
    if (kind == TextKind::Integer) {
        sqlite3_int64 v;
        auto [end, ec] = std::from_chars(text.data(), last, v);
        return ec == std::errc() && end == last;
    }
    double v;
    auto [end, ec] = std::from_chars(text.data(), last, v);
    return ec == std::errc() && end == last;
}

// Expects a kind that parsesAs has accepted for this text; std::stoll would throw otherwise. An
// empty text becomes NULL even in a text column.
CellValue valueAs(const std::string& text, TextKind kind) {
    if (text.empty()) return {};
    if (kind == TextKind::Integer) return static_cast<sqlite3_int64>(std::stoll(text));
    if (kind == TextKind::Real) return std::strtod(text.c_str(), nullptr);
    return text;
}

struct MemoryVtab : sqlite3_vtab {
    MemoryTable table;
};

// SQLite sets pVtab after the cursor is opened, so the table is looked up on use and not stored in
// the cursor.
struct MemoryCursor : sqlite3_vtab_cursor {
    std::size_t row = 0;
    const MemoryTable& table() const { return static_cast<const MemoryVtab*>(pVtab)->table; }
};

int xCreate(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** pzErr) {
    return reportingCreateErrors(pzErr, [&] {
        const auto loader = reinterpret_cast<TableLoader>(aux);
        // Owned here until the columns are declared, so an exception from the loader or the
        // declaration frees it.
        auto vtab = std::make_unique<MemoryVtab>();
        vtab->table = loader(ModuleArguments(argc, argv));
        declareColumns(db, vtab->table.columns);
        *out = vtab.release();
        return SQLITE_OK;
    });
}

// No constraint is claimed, so SQLite scans the whole table and tests the conditions itself. The
// added 1 keeps the cost of an empty table above zero.
int xBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const auto rows = static_cast<MemoryVtab*>(vtab)->table.rows.size();
    info->estimatedRows = static_cast<sqlite3_int64>(rows);
    info->estimatedCost = static_cast<double>(rows) + 1;
    return SQLITE_OK;
}

// SQLite may call this again on the same cursor, for instance for the inner side of a join, so the
// position is reset here.
int xFilter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**) {
    static_cast<MemoryCursor*>(cursor)->row = 0;
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* cursor) {
    ++static_cast<MemoryCursor*>(cursor)->row;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* base) {
    const auto& cursor = *static_cast<MemoryCursor*>(base);
    return cursor.row >= cursor.table().rows.size() ? 1 : 0;
}

int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int index) {
    const auto& cursor = *static_cast<MemoryCursor*>(base);
    resultCell(ctx, cursor.table().rows[cursor.row][static_cast<std::size_t>(index)]);
    return SQLITE_OK;
}

// Rowids are positions counted from 1, and hold for as long as the loaded table lives.
int xRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(static_cast<MemoryCursor*>(cursor)->row) + 1;
    return SQLITE_OK;
}

// Create and connect share one function, so the source is loaded anew on either path. The empty
// update slot makes the tables read-only.
const sqlite3_module kModule = {0,
                                xCreate,
                                xCreate,
                                xBestIndex,
                                disconnectTable<MemoryVtab>,
                                disconnectTable<MemoryVtab>,
                                openCursor<MemoryCursor>,
                                closeCursor<MemoryCursor>,
                                xFilter,
                                xNext,
                                xEof,
                                xColumn,
                                xRowid,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr};

}  // namespace

std::vector<std::string> uniqueColumnNames(const std::vector<std::string>& header) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < header.size(); ++i) {
        // {"a", "A", ""} gives "a", "A_2" and "F3": the number is the column's position from 1,
        // and the comparison ignores case as SQLite does for column names.
        std::string name = header[i].empty() ? "F" + std::to_string(i + 1) : header[i];
        for (const auto& earlier : names)
            if (automation::equalsNoCase(earlier, name)) name += "_" + std::to_string(i + 1);
        names.push_back(name);
    }
    return names;
}

MemoryTable tableFromTexts(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
    const std::size_t width = header.size();
    // Columns start as Integer and can only widen. "1", "2.5", "x" takes a column from Integer to
    // Real to Text; values seen earlier still fit, since whole numbers parse as Real and Text
    // accepts anything.
    std::vector<TextKind> kinds(width, TextKind::Integer);
    std::vector<bool> filled(width, false);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < width && c < row.size(); ++c) {
            if (row[c].empty()) continue;
            filled[c] = true;
            while (kinds[c] != TextKind::Text && !parsesAs(row[c], kinds[c]))
                kinds[c] = static_cast<TextKind>(static_cast<int>(kinds[c]) + 1);
        }
    MemoryTable table;
    const auto names = uniqueColumnNames(header);
    for (std::size_t c = 0; c < width; ++c) {
        // A column without any filled value would otherwise remain INTEGER, the starting kind.
        if (!filled[c]) kinds[c] = TextKind::Text;
        table.columns.push_back({names[c], kinds[c] == TextKind::Integer ? "INTEGER"
                                           : kinds[c] == TextKind::Real  ? "DOUBLE"
                                                                         : "TEXT"});
    }
    for (const auto& row : rows) {
        std::vector<CellValue> values;
        // Short rows are padded with NULL, which lets xColumn index a row by column without a
        // check.
        for (std::size_t c = 0; c < width; ++c)
            values.push_back(c < row.size() ? valueAs(row[c], kinds[c]) : CellValue{});
        table.rows.push_back(std::move(values));
    }
    return table;
}

// The blob choice affects strings alone; numbers keep their type, and the empty variant becomes
// NULL.
void resultCell(sqlite3_context* ctx, const CellValue& value, bool asBlob) {
    if (const auto* i = std::get_if<sqlite3_int64>(&value))
        sqlite3_result_int64(ctx, *i);
    else if (const auto* d = std::get_if<double>(&value))
        sqlite3_result_double(ctx, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
        asBlob ? resultBytes(ctx, *s) : resultText(ctx, *s);
    else
        sqlite3_result_null(ctx);
}

// The loader travels as the module's client data and comes back as aux in xCreate. It is a plain
// function, so no destructor is passed.
int registerMemoryTableModule(sqlite3* db, const char* name, TableLoader loader) {
    return sqlite3_create_module_v2(db, name, &kModule, reinterpret_cast<void*>(loader), nullptr);
}

}  // namespace jet
