#pragma once
// One sheet of an .xlsx workbook, written row by row in libxlsxwriter's constant-memory mode:
// each row goes to the file as the next one starts, so the memory it takes stays the same
// however many rows the sheet gets. Rows go strictly in order, and texts are written inline
// in their cells (no shared-strings part), which spreadsheet programs read as any other text.
//
// The sheet starts with a header row of the column names; numbers are numbers, dates are
// numbers shown as "yyyy-mm-dd hh:mm:ss", an empty text or a value never put an empty cell.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

struct SheetColumn {
    std::string name;
    // Texts that read as dates are written as those dates.
    bool dates = false;
};

// Excel's rule: 1 to 31 characters, none of []:*?/\, not starting or ending with an apostrophe.
bool isSheetName(const std::string& name);

class WorksheetWriter {
public:
    // The rows a sheet holds beside its header row (Excel's limit is 1,048,576 rows in all).
    static constexpr std::size_t kMaxRows = 1048575;

    enum class Target {
        NewWorkbook,       // the file becomes a workbook of this one sheet (any file there is replaced)
        ExistingWorkbook,  // the workbook at the file gains the sheet; its other parts keep their bytes
    };

    // Throws jet::Error for a name that cannot name a sheet, or a workbook that cannot be made.
    WorksheetWriter(std::string file, std::string sheet, std::vector<SheetColumn> columns, Target target);
    // Without finish(): a new workbook's file is removed, an existing one is left as it was.
    ~WorksheetWriter();
    WorksheetWriter(const WorksheetWriter&) = delete;
    WorksheetWriter& operator=(const WorksheetWriter&) = delete;

    // Starts the next row; throws jet::Error past kMaxRows.
    void startRow();
    // Values of the current row's cells, each column at most once, by column index.
    void putNumber(std::size_t column, double value);
    void putDate(std::size_t column, double serial);
    void putText(std::size_t column, std::string_view text);

    // Completes the workbook. Throws jet::Error when it cannot be written, or the existing
    // workbook is no readable workbook or has a sheet of that name already (left as it was).
    void finish();

    std::size_t rows() const noexcept { return rows_; }

private:
    struct Book;

    void check(int code) const;
    void discard() noexcept;

    std::string file_;
    std::string sheet_;
    std::vector<SheetColumn> columns_;
    Target target_;
    std::string written_;  // the file libxlsxwriter writes: the file itself, or a scratch file beside it
    std::unique_ptr<Book> book_;
    std::size_t rows_ = 0;
    std::string text_;  // the current text, ended by a NUL for libxlsxwriter
};

}  // namespace jet
