// jet_excel_new(file='...', sheet='name', column='a', type='INTEGER', ...): the target of
// SELECT ... INTO a sheet of a new workbook, written as an .xlsx file: a header row of the
// column names, numbers as numbers, date columns as dates, NULL as an empty cell. Rows go
// into the sheet as they come (libxlsxwriter's constant-memory mode keeps one row in memory);
// the workbook is finished when the statement commits and removed when it rolls back.

#include <xlsxwriter.h>

#include <filesystem>
#include <memory>

#include "automation/vb_date.h"
#include "automation/vb_text.h"
#include "jet/error.h"
#include "memory_table.h"
#include "sql_scanner.h"
#include "table_modules.h"
#include "vtab_support.h"

namespace jet {
namespace {

struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookCloser>;

struct NewSheet : sqlite3_vtab {
    std::string file;
    std::string sheet;
    MemoryTable table;  // the columns only: rows go straight into the sheet
    sqlite3_int64 added = 0;
    Workbook workbook;
    lxw_worksheet* worksheet = nullptr;
    lxw_format* dateFormat = nullptr;
    bool finished = false;
    bool failed = false;
};

struct NoCursor : sqlite3_vtab_cursor {};

bool isDateType(const std::string& declared) {
    const std::string type = automation::UCase(declared);
    return type.find("DATE") != std::string::npos || type.find("TIME") != std::string::npos;
}

// Excel's rule: 1 to 31 characters, none of []:*?/\\, not starting or ending with an apostrophe.
bool isSheetName(const std::string& name) {
    return !name.empty() && name.size() <= 31 && name.find_first_of("[]:*?/\\") == std::string::npos &&
           name.front() != '\'' && name.back() != '\'';
}

int xCreate(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** pzErr) {
    return reportingCreateErrors(pzErr, [&] {
        const ModuleArguments args(argc, argv);
        auto vtab = std::make_unique<NewSheet>();
        vtab->file = args.required("file");
        vtab->sheet = args.required("sheet");
        for (const auto& [key, value] : args.entries()) {
            if (key == "column") vtab->table.columns.push_back({value, ""});
            else if (key == "type" && !vtab->table.columns.empty()) vtab->table.columns.back().type = value;
        }
        if (!isSheetName(vtab->sheet))
            throw Error("\"" + vtab->sheet + "\" cannot name a sheet of a workbook");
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
    case SQLITE_BLOB: throw Error("binary values cannot be written into a workbook");
    default: return std::string(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                static_cast<std::size_t>(sqlite3_value_bytes(value)));
    }
}

void check(lxw_error rc, const NewSheet& vtab) {
    if (rc != LXW_NO_ERROR) throw Error("cannot write the workbook " + vtab.file + ": " + lxw_strerror(rc));
}

void writeCell(NewSheet& vtab, lxw_row_t r, lxw_col_t c, const CellValue& value, bool dateColumn) {
    if (const auto* i = std::get_if<sqlite3_int64>(&value)) {
        check(worksheet_write_number(vtab.worksheet, r, c, static_cast<double>(*i), nullptr), vtab);
    } else if (const auto* d = std::get_if<double>(&value)) {
        check(worksheet_write_number(vtab.worksheet, r, c, *d, nullptr), vtab);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        const auto serial = dateColumn ? automation::parseDate(*s) : std::nullopt;
        if (serial) check(worksheet_write_number(vtab.worksheet, r, c, *serial, vtab.dateFormat), vtab);
        else check(worksheet_write_string(vtab.worksheet, r, c, s->c_str(), nullptr), vtab);
    }
}

// The workbook and its sheet with the header row, made at the first row (or at the commit of
// a statement that added none).
void startWorkbook(NewSheet& vtab) {
    if (vtab.workbook) return;
    if (vtab.finished) throw Error("the workbook " + vtab.file + " is written already; rows of a new sheet are added by one statement");
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    vtab.workbook.reset(workbook_new_opt(vtab.file.c_str(), &options));
    if (!vtab.workbook) throw Error("cannot create the workbook " + vtab.file);
    vtab.worksheet = workbook_add_worksheet(vtab.workbook.get(), vtab.sheet.c_str());
    vtab.dateFormat = workbook_add_format(vtab.workbook.get());
    format_set_num_format(vtab.dateFormat, "yyyy-mm-dd hh:mm:ss");
    const auto& columns = vtab.table.columns;
    for (std::size_t c = 0; c < columns.size(); ++c)
        check(worksheet_write_string(vtab.worksheet, 0, static_cast<lxw_col_t>(c), columns[c].name.c_str(), nullptr), vtab);
}

int xUpdate(sqlite3_vtab* base, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    auto& vtab = *static_cast<NewSheet*>(base);
    return reportingErrors(base, [&] {
        if (argc == 1 || sqlite3_value_type(argv[0]) != SQLITE_NULL) throw Error("rows of a new sheet can only be added");
        std::vector<CellValue> row;
        for (std::size_t i = 0; i < vtab.table.columns.size(); ++i) row.push_back(cellOf(argv[i + 2]));
        startWorkbook(vtab);
        const auto r = static_cast<lxw_row_t>(vtab.added + 1);
        for (std::size_t c = 0; c < row.size(); ++c)
            writeCell(vtab, r, static_cast<lxw_col_t>(c), row[c], isDateType(vtab.table.columns[c].type));
        *rowid = ++vtab.added;
        return SQLITE_OK;
    });
}

void finishWorkbook(NewSheet& vtab) {
    startWorkbook(vtab);
    vtab.finished = true;
    check(workbook_close(vtab.workbook.release()), vtab);
}

int xBegin(sqlite3_vtab*) { return SQLITE_OK; }

// A transaction that added rows finishes the workbook (the one that made the table adds none).
int xSync(sqlite3_vtab* base) {
    auto& vtab = *static_cast<NewSheet*>(base);
    if (!vtab.workbook) return SQLITE_OK;
    return reportingErrors(base, [&] {
        finishWorkbook(vtab);
        return SQLITE_OK;
    });
}

// A statement that added no row still leaves its workbook, with the header row alone (a
// workbook that is there already was written by the statement, through this table or another
// connection of it).
int xDisconnect(sqlite3_vtab* base) {
    auto& vtab = *static_cast<NewSheet*>(base);
    std::error_code ignored;
    if (!vtab.finished && !vtab.failed && !vtab.workbook && !std::filesystem::exists(vtab.file, ignored)) {
        try {
            finishWorkbook(vtab);
        } catch (const std::exception&) {
            // Nothing reports a failure at this point: the file is missing instead.
        }
    }
    return disconnectTable<NewSheet>(base);
}

int xCommit(sqlite3_vtab*) { return SQLITE_OK; }

// The rows written so far are not to be seen: the unfinished workbook is closed and removed.
int xRollback(sqlite3_vtab* base) {
    auto& vtab = *static_cast<NewSheet*>(base);
    vtab.failed = true;
    if (!vtab.workbook) return SQLITE_OK;
    vtab.workbook.reset();
    vtab.worksheet = nullptr;
    vtab.added = 0;
    std::error_code ignored;
    std::filesystem::remove(vtab.file, ignored);
    return SQLITE_OK;
}

const sqlite3_module kModule = {
    0, xCreate, xCreate, xBestIndex, xDisconnect, xDisconnect, openCursor<NoCursor>,
    closeCursor<NoCursor>, xFilter, xNext, xEof, xColumn, xRowid, xUpdate, xBegin, xSync, xCommit, xRollback,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

const sqlite3_module& newExcelSheetModule() { return kModule; }

}  // namespace jet
