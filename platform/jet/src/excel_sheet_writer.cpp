// jet_excel_new(file='...', sheet='name', column='a', type='INTEGER', ...): the target of
// SELECT ... INTO a sheet of a new workbook. Its rows are kept until the statement
// commits, then the workbook is written as an .xlsx file: a header row of the column
// names, numbers as numbers, date columns as dates, NULL as an empty cell. A workbook that
// exists already gains the sheet, written first as a workbook of its own.

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "automation/vb_date.h"
#include "automation/vb_text.h"
#include "file_writes.h"
#include "jet/error.h"
#include "jet/worksheet_writer.h"
#include "memory_table.h"
#include "sql_scanner.h"
#include "table_modules.h"
#include "vtab_support.h"

namespace jet {
namespace {

// The state of one new sheet between xCreate and the commit: xUpdate adds rows to table, and xSync
// writes all of them each time it runs.
struct NewSheet : sqlite3_vtab {
    std::string file;
    std::string sheet;
    MemoryTable table;
    // Gives the rowids, counting from 1. It is not set back by a rollback, so numbers are not used
    // twice.
    sqlite3_int64 added = 0;
    // A workbook that exists already: its bytes as they were, since the table is synced at
    // its creation and again with its rows, and each time the sheet is added to those.
    std::optional<std::string> original;
};

// Scans find nothing: xEof answers 1 at once, so the rows waiting in memory cannot be read back
// through SQL.
struct NoCursor : sqlite3_vtab_cursor {};

// Goes by parts of the name in any case, so "DateTime" and "timestamp" count as dates and
// "INTEGER" does not.
bool isDateType(const std::string& declared) {
    const std::string type = automation::UCase(declared);
    return type.find("DATE") != std::string::npos || type.find("TIME") != std::string::npos;
}

int xCreate(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** pzErr) {
    return reportingCreateErrors(pzErr, [&] {
        const ModuleArguments args(argc, argv);
        auto vtab = std::make_unique<NewSheet>();
        vtab->file = args.required("file");
        vtab->sheet = args.required("sheet");
        // The order of the arguments matters: a type belongs to the column named last before it.
        // With column='a', type='INTEGER', column='b', a is INTEGER and b has no type; a type
        // ahead of the first column is ignored.
        for (const auto& [key, value] : args.entries()) {
            if (key == "column")
                vtab->table.columns.push_back({value, ""});
            else if (key == "type" && !vtab->table.columns.empty())
                vtab->table.columns.back().type = value;
        }
        if (!isSheetName(vtab->sheet)) throw Error("\"" + vtab->sheet + "\" cannot name a sheet of a workbook");
        std::error_code ec;
        if (std::filesystem::exists(vtab->file, ec)) {
            std::ifstream in(vtab->file, std::ios::binary);
            vtab->original.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!in) throw Error("cannot read the workbook " + vtab->file);
        }
        // May throw, so the table is still held by the unique_ptr here and is released to SQLite
        // only afterwards.
        declareColumns(db, vtab->table.columns);
        *out = vtab.release();
        return SQLITE_OK;
    });
}

int xBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    info->estimatedCost = 1;
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor*, int, const char*, int, sqlite3_value**) { return SQLITE_OK; }
int xNext(sqlite3_vtab_cursor*) { return SQLITE_OK; }
int xEof(sqlite3_vtab_cursor*) { return 1; }
int xColumn(sqlite3_vtab_cursor*, sqlite3_context* ctx, int) {
    sqlite3_result_null(ctx);
    return SQLITE_OK;
}
int xRowid(sqlite3_vtab_cursor*, sqlite3_int64* rowid) {
    *rowid = 0;
    return SQLITE_OK;
}

CellValue cellOf(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return static_cast<sqlite3_int64>(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    case SQLITE_NULL: return {};
    // Throwing here makes the INSERT fail, so a binary value is never silently turned into text or
    // left out.
    case SQLITE_BLOB: throw Error("binary values cannot be written into a workbook");
    default:
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                           static_cast<std::size_t>(sqlite3_value_bytes(value)));
    }
}

int xUpdate(sqlite3_vtab* base, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    auto& vtab = *static_cast<NewSheet*>(base);
    return reportingErrors(base, [&] {
        // SQLite passes one argument for a DELETE and a non-NULL first argument for an UPDATE;
        // only an INSERT gets past this test.
        if (argc == 1 || sqlite3_value_type(argv[0]) != SQLITE_NULL)
            throw Error("rows of a new sheet can only be added");
        std::vector<CellValue> row;
        // In an INSERT the first two arguments are the old and new rowid, so column i is argument
        // i + 2. The row is completed before it is stored, so a value that throws leaves no
        // partial row behind.
        for (std::size_t i = 0; i < vtab.table.columns.size(); ++i) row.push_back(cellOf(argv[i + 2]));
        vtab.table.rows.push_back(std::move(row));
        *rowid = ++vtab.added;
        return SQLITE_OK;
    });
}

// Texts of date columns that read as dates become those dates.
std::vector<SheetColumn> sheetColumns(const NewSheet& vtab) {
    std::vector<SheetColumn> columns;
    for (const auto& column : vtab.table.columns) columns.push_back({column.name, isDateType(column.type)});
    return columns;
}

// Writes the heading and the rows kept so far. A NULL puts nothing, but since each value is
// written under its column index c, the values after it stay in their columns. Integers go out as
// doubles, so those beyond 2^53 can lose their last digits.
void writeSheet(const NewSheet& vtab, const std::string& file, WorksheetWriter::Target target) {
    WorksheetWriter sheet(file, vtab.sheet, sheetColumns(vtab), target);
    for (const auto& row : vtab.table.rows) {
        sheet.startRow();
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (const auto* i = std::get_if<sqlite3_int64>(&row[c]))
                sheet.putNumber(c, static_cast<double>(*i));
            else if (const auto* d = std::get_if<double>(&row[c]))
                sheet.putNumber(c, *d);
            else if (const auto* s = std::get_if<std::string>(&row[c]))
                sheet.putText(c, *s);
        }
    }
    sheet.finish();
}

// Does nothing, but must be there: SQLite calls xSync, xCommit and xRollback only for modules that
// have an xBegin.
int xBegin(sqlite3_vtab*) { return SQLITE_OK; }

// The workbook is written here and not in xCommit because an error in this phase still makes
// SQLite roll the statement back, whereas the commit phase is too late to refuse.
int xSync(sqlite3_vtab* base) {
    return reportingErrors(base, [&] {
        const auto& vtab = *static_cast<NewSheet*>(base);
        // Written beside the workbook and put in place whole: a workbook is never half written.
        FileReplacement file(vtab.file);
        if (vtab.original) {
            // The copy has to be closed before writeSheet() opens the same path to add the sheet.
            // The state is tested after the close because buffered bytes may fail only when they
            // are flushed.
            std::ofstream copy(file.stagedPath(), std::ios::binary);
            copy << *vtab.original;
            copy.close();
            if (!copy) throw Error("cannot write the workbook " + vtab.file);
            writeSheet(vtab, file.stagedPath(), WorksheetWriter::Target::ExistingWorkbook);
        } else {
            writeSheet(vtab, file.stagedPath(), WorksheetWriter::Target::NewWorkbook);
        }
        // Comes last, so that a throw in any step above leaves the workbook in its place
        // untouched.
        file.replaceExisting();
        return SQLITE_OK;
    });
}

int xCommit(sqlite3_vtab*) { return SQLITE_OK; }

// Drops the waiting rows, so that a later sync of this table does not write rows that were rolled
// back.
int xRollback(sqlite3_vtab* base) {
    static_cast<NewSheet*>(base)->table.rows.clear();
    return SQLITE_OK;
}

// The entries go by position, in the order of sqlite3_module. Creating and connecting share one
// function, as do disconnecting and destroying; the null entries at the end are optional methods
// that this table does without.
const sqlite3_module kModule = {0,
                                xCreate,
                                xCreate,
                                xBestIndex,
                                disconnectTable<NewSheet>,
                                disconnectTable<NewSheet>,
                                openCursor<NoCursor>,
                                closeCursor<NoCursor>,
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

const sqlite3_module& newExcelSheetModule() { return kModule; }

}  // namespace jet
