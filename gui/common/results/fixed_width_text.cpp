#include "common/results/fixed_width_text.h"

#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarnwick {
namespace {

enum class Layout { TextTable, FixedText };

struct Column {
    std::string name;       // trimmed
    std::size_t width = 0;  // in characters
};

// The trimmed text of a value that is not Null; a held text is trimmed where it is, not copied.
// Each walk of the table reads every value again rather than keeping the texts of all cells.
class CellText {
public:
    explicit CellText(const automation::Variant& value)
        : converted_(value.isString() ? std::string() : value.toString()),
          text_(automation::trimView(value.isString() ? *value.stringValue() : converted_)) {}
    CellText(const CellText&) = delete;  // the view may point into this object's own text
    CellText& operator=(const CellText&) = delete;
    std::string_view view() const noexcept { return text_; }

private:
    std::string converted_;  // the value's text when it holds no text itself
    std::string_view text_;
};

std::vector<Column> measureColumns(ado::Recordset& recordset, Layout layout) {
    std::vector<Column> columns;
    for (const ado::Field& field : recordset.fields()) {
        Column column{automation::Trim(field.name())};
        if (layout == Layout::TextTable) column.width = automation::Len(column.name);
        columns.push_back(std::move(column));
    }
    RewindRecordset(recordset);
    for (; !recordset.eof(); recordset.moveNext()) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const automation::Variant value = recordset.fields()[i].value();
            if (!value.isNull()) columns[i].width = std::max(columns[i].width, automation::Len(CellText(value).view()));
        }
    }
    for (Column& column : columns) {
        ++column.width;
        if (layout == Layout::FixedText && automation::Len(column.name) > column.width)
            column.width = automation::Len(column.name) + 1;
    }
    return columns;
}

void appendPadded(std::string& text, std::string_view cell, std::size_t width) {
    text += cell;
    if (const std::size_t length = automation::Len(cell); length < width) text.append(width - length, ' ');
}

void appendCell(std::string& text, const automation::Variant& value, std::size_t width, Layout layout) {
    if (!value.isNull())
        appendPadded(text, CellText(value).view(), width);
    else if (layout == Layout::TextTable)
        appendPadded(text, "NULL", width);
    else
        text.append(width, ' ');
}

std::string fixedWidthText(ado::Recordset& recordset, Layout layout, std::string_view before = {}) {
    const std::vector<Column> columns = measureColumns(recordset, layout);
    std::string text;
    // Room for the whole table at once: every line is as long as the columns are wide (texts
    // of characters beyond ASCII make it longer, and the string grows as usual).
    std::size_t lineLength = 2;
    for (const Column& column : columns) lineLength += column.width;
    const std::int64_t rows = recordset.recordCount();
    text.reserve(before.size() + lineLength * static_cast<std::size_t>(std::max<std::int64_t>(rows, 0) + 2));
    text += before;
    for (const Column& column : columns) appendPadded(text, column.name, column.width);
    RewindRecordset(recordset);
    for (; !recordset.eof(); recordset.moveNext()) {
        // the table ends every line, the copy only joins them
        text += "\r\n";
        for (std::size_t i = 0; i < columns.size(); ++i)
            appendCell(text, recordset.fields()[i].value(), columns[i].width, layout);
    }
    if (layout == Layout::TextTable) text += "\r\n";
    return text;
}

}  // namespace

std::string RecordsetToTextTable(ado::Recordset& recordset) noexcept { return RecordsetToTextTable({}, recordset); }

std::string RecordsetToTextTable(std::string_view before, ado::Recordset& recordset) noexcept {
    try {
        return fixedWidthText(recordset, Layout::TextTable, before);
    } catch (...) {  // nothing may leave this noexcept function: the text before stands alone
        try {
            return std::string(before);
        } catch (...) {  // no room even for that
            return {};
        }
    }
}

std::string RecordsetToFixedText(ado::Recordset& recordset) { return fixedWidthText(recordset, Layout::FixedText); }

}  // namespace tarnwick
