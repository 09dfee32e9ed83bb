/*
 * Writes rows of values to a worksheet through libxlsxwriter, either as a new workbook or as an
 * extra sheet of an existing one. The constructor opens the output and writes the header row;
 * after that each startRow is followed by the put calls for its cells, and finish closes the book.
 * For an existing workbook the sheet goes to a scratch workbook first, whose sheet XML finish then
 * hands to addWorksheetToPackage. The held Book marks unfinished work: as long as it is there, the
 * destructor throws the output away.
 */
#include "jet/worksheet_writer.h"

#include <xlsxwriter.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "automation/vb_date.h"
#include "jet/error.h"
#include "workbook_package.h"
#include "zip_archive.h"

namespace jet {
namespace {

constexpr const char* kDateFormat = "yyyy-mm-dd hh:mm:ss";

// A file beside the workbook for the sheet written as a workbook of its own.
std::string scratchFileBeside(const std::string& file) {
    std::string pattern = file + ".sheet-XXXXXX";
    // mkstemp creates the file and replaces the six X in place, so pattern afterwards holds the
    // real name.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw Error("cannot make a scratch file beside " + file);
    ::close(fd);
    return pattern;
}

void removeQuietly(const std::string& file) noexcept {
    std::error_code ec;
    // The overload with an error code reports failure without throwing, which the noexcept callers
    // need; a file already gone is no error.
    std::filesystem::remove(file, ec);
}

}  // namespace

// The constructor tests this before it makes any file, so a refused name leaves nothing on disk.
bool isSheetName(const std::string& name) {
    return !name.empty() && name.size() <= 31 && name.find_first_of("[]:*?/\\") == std::string::npos &&
           name.front() != '\'' && name.back() != '\'';
}

// The workbook owns the sheet and the format, and workbook_close frees all three. The workbook
// pointer is null once it has been closed, which tells discard not to close it again.
struct WorksheetWriter::Book {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* dateFormat = nullptr;
};

WorksheetWriter::WorksheetWriter(std::string file, std::string sheet, std::vector<SheetColumn> columns, Target target)
    : file_(std::move(file)),
      sheet_(std::move(sheet)),
      columns_(std::move(columns)),
      target_(target),
      book_(std::make_unique<Book>()) {
    if (!isSheetName(sheet_)) throw Error("\"" + sheet_ + "\" cannot name a sheet of a workbook");
    written_ = target_ == Target::ExistingWorkbook ? scratchFileBeside(file_) : file_;
    lxw_workbook_options options{};
    // In this mode libxlsxwriter flushes a row when a later one begins, so cells must come in row
    // order. It also writes strings inline, so the sheet part can be moved to another package
    // without a shared strings table.
    options.constant_memory = LXW_TRUE;
    book_->workbook = workbook_new_opt(written_.c_str(), &options);
    if (!book_->workbook) {
        discard();
        throw Error("cannot create the workbook " + file_);
    }
    book_->sheet = workbook_add_worksheet(book_->workbook, sheet_.c_str());
    // The first format added: the cells of dates carry s="1", which adding the sheet to an
    // existing workbook relies on.
    book_->dateFormat = workbook_add_format(book_->workbook);
    if (!book_->sheet || !book_->dateFormat) {
        discard();
        throw Error("cannot create the workbook " + file_);
    }
    format_set_num_format(book_->dateFormat, kDateFormat);
    try {
        for (std::size_t c = 0; c < columns_.size(); ++c) putText(c, columns_[c].name);
    } catch (...) {  // any failure is raised again after this
        // The destructor does not run when a constructor throws, so the book and its file are
        // cleaned up here.
        discard();
        throw;
    }
}

WorksheetWriter::~WorksheetWriter() {
    // A book still held means finish was not reached or did not close it, so the output is
    // removed. Otherwise a new workbook stays, and only the scratch file of an existing one goes.
    if (book_)
        discard();
    else if (target_ == Target::ExistingWorkbook)
        removeQuietly(written_);
}

void WorksheetWriter::discard() noexcept {
    if (book_->workbook) workbook_close(book_->workbook);
    book_.reset();
    removeQuietly(written_);
}

void WorksheetWriter::check(int code) const {
    if (code != LXW_NO_ERROR)
        throw Error("cannot write the workbook " + file_ + ": " + lxw_strerror(static_cast<lxw_error>(code)));
}

// Must come before the cells of each data row. The header takes sheet row 0, so the count of data
// rows is also the index of the current row.
void WorksheetWriter::startRow() {
    if (rows_ == kMaxRows)
        throw Error("cannot write the workbook " + file_ + ": a sheet holds at most " + std::to_string(kMaxRows) +
                    " rows beside its header row");
    ++rows_;
}

void WorksheetWriter::putNumber(std::size_t column, double value) {
    check(worksheet_write_number(book_->sheet, static_cast<lxw_row_t>(rows_), static_cast<lxw_col_t>(column), value,
                                 nullptr));
}

void WorksheetWriter::putDate(std::size_t column, double serial) {
    check(worksheet_write_number(book_->sheet, static_cast<lxw_row_t>(rows_), static_cast<lxw_col_t>(column), serial,
                                 book_->dateFormat));
}

void WorksheetWriter::putText(std::size_t column, std::string_view text) {
    // The header row is left out, so a column name that reads as a date stays text. In a date
    // column, text that does not parse is written as a string.
    if (rows_ > 0 && columns_.at(column).dates) {
        if (const auto serial = automation::parseDate(text)) return putDate(column, *serial);
    }
    // A string_view need not end in a null character, which the C call requires.
    text_.assign(text);
    check(worksheet_write_string(book_->sheet, static_cast<lxw_row_t>(rows_), static_cast<lxw_col_t>(column),
                                 text_.c_str(), nullptr));
}

void WorksheetWriter::finish() {
    lxw_workbook* workbook = book_->workbook;
    // workbook_close frees the workbook even when it fails, so the pointer is cleared beforehand
    // to keep discard from closing it twice.
    book_->workbook = nullptr;
    const int closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        discard();
        check(closed);
    }
    book_.reset();
    if (target_ == Target::NewWorkbook) return;
    // The scratch workbook has a single sheet, so its part is always sheet1.xml, whatever number
    // it gets in the target.
    const auto xml = ZipArchive(written_).read("xl/worksheets/sheet1.xml");
    if (!xml) throw Error("cannot write the workbook " + file_ + ": the sheet was not written");
    bool hasDateColumn = false;
    for (const auto& column : columns_) hasDateColumn = hasDateColumn || column.dates;
    // With the header alone there is no date cell, so the target's styles need no change.
    addWorksheetToPackage(file_, {sheet_, *xml, hasDateColumn && rows_ > 0});
}

}  // namespace jet
