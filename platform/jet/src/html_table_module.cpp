/*
 * Serves one HTML table as a read-only SQLite virtual table held in memory. xCreate() reads the
 * page, takes the first row as column names, pads the data rows and settles a type for each
 * column; the cursor functions then walk the stored rows by index. xColumn() converts text without
 * checking it again, so it depends on xCreate() having chosen types that all non-empty cells of
 * the column can be parsed as.
 */
#include <charconv>
#include <fstream>
#include <memory>
#include <sstream>

#include "html_table_reader.h"
#include "jet/error.h"
#include "sql_scanner.h"
#include "table_modules.h"
#include "vtab_support.h"

namespace jet {
namespace {

// The order matters: xCreate() widens a column by stepping to the next value, ending at Text.
enum class CellType { Integer, Real, Text };

// The entire text must be consumed, so "12 kg" is not an Integer. An integer beyond 64 bits fails
// as well and is then tried as a Real.
bool parsesAs(std::string_view text, CellType type) {
    const char* last = text.data() + text.size();
    if (type == CellType::Integer) {
        sqlite3_int64 v;
        auto [end, ec] = std::from_chars(text.data(), last, v);
        return ec == std::errc() && end == last;
    }
    double v;
    auto [end, ec] = std::from_chars(text.data(), last, v);
    return ec == std::errc() && end == last;
}

// Both vectors are filled before SQLite receives the table and stay unchanged while cursors read
// them.
struct HtmlTableVtab : sqlite3_vtab {
    std::vector<std::vector<std::string>> rows;  // data rows, as wide as the header
    std::vector<CellType> types;
};

struct HtmlCursor : sqlite3_vtab_cursor {
    std::size_t row = 0;
};

HtmlTable findTable(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("the HTML file " + path + " does not exist or cannot be read");
    std::ostringstream content;
    content << in.rdbuf();
    std::vector<HtmlTable> tables;
    // The reader knows only the text of the page, so its errors gain the file's path here.
    try {
        tables = readHtmlTables(content.str());
    } catch (const Error& e) {
        throw Error("the HTML file " + path + ": " + e.what());
    }
    std::string names;
    for (HtmlTable& table : tables) {
        if (sql::equalsNoCase(sql::trimBlanks(table.name), sql::trimBlanks(name))) return std::move(table);
        names += (names.empty() ? "" : ", ") + table.name;
    }
    throw Error("the HTML file " + path + " has no table " + name + (names.empty() ? " (it has none)" : " (it has " + names + ")"));
}

// An empty header cell is named by its position, and a repeated name gets its position appended:
// "", "Id", "ID" become "F1", "Id", "ID_3".
std::vector<ColumnDeclaration> columnsOf(const std::vector<std::string>& header) {
    std::vector<ColumnDeclaration> columns;
    for (std::size_t i = 0; i < header.size(); ++i) {
        std::string name = header[i].empty() ? "F" + std::to_string(i + 1) : header[i];
        for (const auto& earlier : columns)
            if (sql::equalsNoCase(earlier.name, name)) name += "_" + std::to_string(i + 1);
        columns.push_back({name, "TEXT"});
    }
    return columns;
}

int xCreate(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** pzErr) {
    return reportingCreateErrors(pzErr, [&] {
        const ModuleArguments args(argc, argv);
        HtmlTable source = findTable(args.required("file"), args.required("table"));
        if (source.rows.empty()) throw Error("the HTML table " + source.name + " has no rows");
        // The unique_ptr frees the table if a later step throws; ownership passes to SQLite only
        // at release(), after the columns have been declared.
        auto table = std::make_unique<HtmlTableVtab>();
        auto columns = columnsOf(source.rows.front());
        const std::size_t width = columns.size();
        table->types.assign(width, CellType::Integer);
        std::vector<bool> seen(width, false);
        for (std::size_t r = 1; r < source.rows.size(); ++r) {
            auto& row = source.rows[r];
            if (row.size() > width)
                throw Error("row " + std::to_string(r + 1) + " of the HTML table " + source.name + " has " +
                            std::to_string(row.size()) + " cells where its header has " + std::to_string(width));
            // Padding to the full width lets xColumn() index any column of any row; the added
            // cells are empty and read as NULL.
            row.resize(width);
            for (std::size_t c = 0; c < width; ++c) {
                if (row[c].empty()) continue;
                seen[c] = true;
                // Types only widen, so cells accepted earlier still fit. With "12", "3.5" and
                // "n/a" a column goes from Integer to Real to Text. Empty cells are skipped above
                // and do not affect the type.
                while (table->types[c] != CellType::Text && !parsesAs(row[c], table->types[c]))
                    table->types[c] = static_cast<CellType>(static_cast<int>(table->types[c]) + 1);
            }
            table->rows.push_back(std::move(row));
        }
        for (std::size_t c = 0; c < width; ++c) {
            // A column without a single value would otherwise keep its starting type, Integer.
            if (!seen[c]) table->types[c] = CellType::Text;
            columns[c].type = table->types[c] == CellType::Integer ? "INTEGER" : table->types[c] == CellType::Real ? "DOUBLE" : "TEXT";
        }
        declareColumns(db, columns);
        *out = table.release();
        return SQLITE_OK;
    });
}

// No constraint is claimed, so SQLite applies the WHERE terms itself over a full scan. The added 1
// keeps the cost above zero for an empty table.
int xBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const auto rows = static_cast<HtmlTableVtab*>(vtab)->rows.size();
    info->estimatedRows = static_cast<sqlite3_int64>(rows);
    info->estimatedCost = static_cast<double>(rows) + 1;
    return SQLITE_OK;
}

// SQLite may call this again on the same cursor, for example for the inner table of a join, so the
// position has to be reset.
int xFilter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**) {
    static_cast<HtmlCursor*>(cursor)->row = 0;
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* cursor) {
    ++static_cast<HtmlCursor*>(cursor)->row;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* cursor) {
    const auto& table = *static_cast<HtmlTableVtab*>(cursor->pVtab);
    return static_cast<HtmlCursor*>(cursor)->row >= table.rows.size() ? 1 : 0;
}

int xColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int index) {
    const auto& table = *static_cast<HtmlTableVtab*>(cursor->pVtab);
    const auto c = static_cast<std::size_t>(index);
    // SQLite asks for a column only while xEof() is false, which keeps the row index in range.
    const std::string& text = table.rows[static_cast<HtmlCursor*>(cursor)->row][c];
    if (text.empty()) sqlite3_result_null(ctx);
    else if (table.types[c] == CellType::Integer) sqlite3_result_int64(ctx, std::stoll(text));
    else if (table.types[c] == CellType::Real) sqlite3_result_double(ctx, std::strtod(text.c_str(), nullptr));
    else sqlite3_result_text64(ctx, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return SQLITE_OK;
}

// Rowids start at 1 and follow the order of the rows in the page.
int xRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(static_cast<HtmlCursor*>(cursor)->row) + 1;
    return SQLITE_OK;
}

// One function serves as both xCreate and xConnect, so the file is read again whenever a
// connection attaches to the table. The null after xRowid is xUpdate, which makes the table
// read-only.
const sqlite3_module kModule = {
    0, xCreate, xCreate, xBestIndex, disconnectTable<HtmlTableVtab>, disconnectTable<HtmlTableVtab>, openCursor<HtmlCursor>, closeCursor<HtmlCursor>, xFilter, xNext, xEof, xColumn, xRowid,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

const sqlite3_module& htmlTableModule() { return kModule; }

}  // namespace jet
