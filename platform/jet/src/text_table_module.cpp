// The table module over a delimited or fixed-width text file: reads its records and
// appends new ones.

#include <charconv>
#include <memory>

#include "jet/error.h"
#include "result_values.h"
#include "table_modules.h"
#include "text_file.h"
#include "text_schema.h"
#include "vtab_support.h"

namespace jet {
namespace {
namespace fs = std::filesystem;

// The writer refers to schema, so the schema is declared before it and destroyed after it.
struct TextTable : sqlite3_vtab {
    fs::path path;
    TextSchema schema;
    std::unique_ptr<RecordWriter> writer;
    // Counts the rows xUpdate accepted and supplies their rowids; scans number their rows
    // separately.
    sqlite3_int64 appended = 0;
};

// The reader and the record hold views into the mapped file, so file is declared first and is
// destroyed last of the three.
struct TextCursor : sqlite3_vtab_cursor {
    std::unique_ptr<MappedFile> file;
    std::unique_ptr<RecordReader> reader;
    TextRecord record;
    bool eof = true;
    sqlite3_int64 rowid = 0;

    const TextTable& table() const { return *static_cast<const TextTable*>(pVtab); }
};

// Jet names a file of a text folder with "#" for its dot: orders#txt is orders.txt.
std::string fileNameOf(std::string written) {
    for (char& c : written)
        if (c == '#') c = '.';
    return written;
}

// Serves both as create and as connect, so schema.ini is read and missing columns are inferred
// each time a connection opens the table. Until release, the unique_ptr frees the table if a step
// throws.
int xCreate(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** pzErr) {
    return reportingCreateErrors(pzErr, [&] {
        const ModuleArguments args(argc, argv);
        const fs::path folder = args.required("folder");
        const std::string name = fileNameOf(args.required("file"));
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) throw Error("the text folder " + folder.string() + " does not exist");
        const auto path = findFileIgnoringCase(folder, name);
        if (!path) throw Error("the text file " + (folder / name).string() + " does not exist");
        auto table = std::make_unique<TextTable>();
        table->path = *path;
        table->schema = readTextSchema(folder, path->filename().string());
        // The fixed argument demands a fixed-width description; widths cannot be guessed from the
        // content, so its absence is an error.
        if (args.optional("fixed").value_or("0") == "1" && !table->schema.fixedWidth)
            throw Error("schema.ini in " + folder.string() + " does not describe " + path->filename().string() +
                        " as a fixed-width file (Format = FixedLength with column widths)");
        if (table->schema.columns.empty()) {
            // This mapping is needed for the guess only, as the inferred columns own their names.
            const MappedFile file(table->path);
            table->schema.columns = inferColumns(file.content(), table->schema, path->filename().string());
        }
        std::vector<ColumnDeclaration> declared;
        for (const TextColumn& c : table->schema.columns) declared.push_back({c.name, declaredType(c)});
        declareColumns(db, declared);
        table->writer = std::make_unique<RecordWriter>(table->path, table->schema);
        *out = table.release();
        return SQLITE_OK;
    });
}

// No constraint is taken over, so each plan is a full scan. The estimate assumes 40 bytes a row:
// 4000 bytes give 101 rows and a cost of 202. If the size cannot be read, 1000 rows are assumed.
int xBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    std::error_code ec;
    const auto bytes = fs::file_size(static_cast<TextTable*>(vtab)->path, ec);
    const double rows = ec ? 1000.0 : static_cast<double>(bytes) / 40.0 + 1;
    info->estimatedRows = static_cast<sqlite3_int64>(rows);
    info->estimatedCost = rows * 2;
    return SQLITE_OK;
}

// Moves the cursor to the next record or to the end. The field count is checked here because
// xColumn indexes the fields by column number without a check of its own.
void readRecord(TextCursor& cursor) {
    if (!cursor.reader->next(cursor.record)) {
        cursor.eof = true;
        return;
    }
    const auto& table = cursor.table();
    const std::size_t expected = table.schema.columns.size();
    if (cursor.record.fields.size() != expected)
        throw Error(table.path.filename().string() + ", line " + std::to_string(cursor.record.line) + ": " +
                    std::to_string(cursor.record.fields.size()) + " values where the file has " +
                    std::to_string(expected) + " columns");
    ++cursor.rowid;
}

int xFilter(sqlite3_vtab_cursor* base, int, const char*, int, sqlite3_value**) {
    auto& cursor = *static_cast<TextCursor*>(base);
    return reportingErrors(base->pVtab, [&] {
        const TextTable& table = cursor.table();
        // The old reader goes before the mapping it looks into. The file is mapped anew for each
        // scan, so rows flushed since the last one are seen, while rows still pending in the
        // writer are not.
        cursor.reader.reset();
        cursor.file = std::make_unique<MappedFile>(table.path);
        cursor.reader = std::make_unique<RecordReader>(cursor.file->content(), table.schema);
        cursor.eof = false;
        cursor.rowid = 0;
        // The header row is read and dropped without a field count check. A file without even that
        // row is an empty table, not an error.
        if (table.schema.header && !cursor.reader->next(cursor.record)) {
            cursor.eof = true;
            return SQLITE_OK;
        }
        readRecord(cursor);
        return SQLITE_OK;
    });
}

int xNext(sqlite3_vtab_cursor* base) {
    auto& cursor = *static_cast<TextCursor*>(base);
    return reportingErrors(base->pVtab, [&] {
        readRecord(cursor);
        return SQLITE_OK;
    });
}

int xEof(sqlite3_vtab_cursor* base) { return static_cast<TextCursor*>(base)->eof ? 1 : 0; }

// A value that does not read as the column's type is given as the text it is.
int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int index) {
    const auto& cursor = *static_cast<TextCursor*>(base);
    const auto i = static_cast<std::size_t>(index);
    const std::string_view text = cursor.record.fields[i];
    // Quotes tell an empty text from a missing value: a bare empty field is NULL, while "" stays
    // an empty string.
    if (text.empty() && !cursor.record.quoted[i]) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    switch (cursor.table().schema.columns[i].type) {
    // An Integer column that meets 2.5 falls through and gives it as a double; abc fails both
    // conversions and is given as text. Dates have no case here and are passed on as text.
    case TextValueType::Integer: {
        sqlite3_int64 value;
        if (auto [end, ec] = std::from_chars(first, last, value); ec == std::errc() && end == last)
            return sqlite3_result_int64(ctx, value), SQLITE_OK;
        [[fallthrough]];
    }
    case TextValueType::Real: {
        double value;
        if (auto [end, ec] = std::from_chars(first, last, value); ec == std::errc() && end == last)
            return sqlite3_result_double(ctx, value), SQLITE_OK;
        break;
    }
    default: break;
    }
    resultText(ctx, text);
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    *rowid = static_cast<TextCursor*>(base)->rowid;
    return SQLITE_OK;
}

// SQLite passes one argument for a delete and a non-null argv[0] for an update; both are refused.
// For an insert argv[0] is NULL, argv[1] holds the requested rowid, which is not used, and the
// column values start at argv[2].
int xUpdate(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    auto& table = *static_cast<TextTable*>(vtab);
    return reportingErrors(vtab, [&] {
        if (argc == 1 || sqlite3_value_type(argv[0]) != SQLITE_NULL)
            throw Error("rows can only be appended to the text file " + table.path.filename().string());
        table.writer->add(argv + 2);
        *rowid = ++table.appended;
        return SQLITE_OK;
    });
}

// Does nothing itself, but SQLite calls xSync, xCommit and xRollback only for modules that provide
// xBegin.
int xBegin(sqlite3_vtab*) { return SQLITE_OK; }

// The rows are written here and not in xCommit, because an error at this stage can still stop the
// commit, whereas SQLite ignores the result of xCommit.
int xSync(sqlite3_vtab* vtab) {
    auto& table = *static_cast<TextTable*>(vtab);
    return reportingErrors(vtab, [&] {
        table.writer->flush();
        return SQLITE_OK;
    });
}

int xCommit(sqlite3_vtab*) { return SQLITE_OK; }

// Drops the rows that were not flushed yet; the file needs no undoing for those, since add only
// collects them in memory.
int xRollback(sqlite3_vtab* vtab) {
    static_cast<TextTable*>(vtab)->writer->discard();
    return SQLITE_OK;
}

// The entries are positional and follow the member order of sqlite3_module. Version 0 tells SQLite
// not to use the savepoint methods, which are null here along with the other optional ones at the
// end.
const sqlite3_module kModule = {0,
                                xCreate,
                                xCreate,
                                xBestIndex,
                                disconnectTable<TextTable>,
                                disconnectTable<TextTable>,
                                openCursor<TextCursor>,
                                closeCursor<TextCursor>,
                                xFilter,
                                xNext,
                                xEof,
                                xColumn,
                                xRowid,
                                xUpdate,
                                xBegin,
                                xSync,
                                xCommit,
                                xRollback,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr};

}  // namespace

const sqlite3_module& textTableModule() { return kModule; }

}  // namespace jet
