#include "common/results/fixed_width_text.h"

#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"

#include <algorithm>
#include <vector>

namespace tarnwick {
namespace {

enum class Layout { TextTable, FixedText };

struct Column {
    std::string name;       // trimmed
    std::size_t width = 0;  // in characters
};

std::string cellText(const automation::Variant& value) { return automation::Trim(value.toString()); }

std::string padded(const std::string& text, std::size_t width) {
    const std::size_t length = automation::Len(text);
    return length < width ? text + std::string(width - length, ' ') : text;
}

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
            if (!value.isNull()) columns[i].width = std::max(columns[i].width, automation::Len(cellText(value)));
        }
    }
    for (Column& column : columns) {
        ++column.width;
        if (layout == Layout::FixedText && automation::Len(column.name) > column.width)
            column.width = automation::Len(column.name) + 1;
    }
    return columns;
}

std::string nullCell(std::size_t width, Layout layout) {
    return layout == Layout::TextTable ? padded("NULL", width) : std::string(width, ' ');
}

std::string rowLine(ado::Recordset& recordset, const std::vector<Column>& columns, Layout layout) {
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const automation::Variant value = recordset.fields()[i].value();
        line += value.isNull() ? nullCell(columns[i].width, layout) : padded(cellText(value), columns[i].width);
    }
    return line;
}

std::string fixedWidthText(ado::Recordset& recordset, Layout layout) {
    const std::vector<Column> columns = measureColumns(recordset, layout);
    std::string text;
    for (const Column& column : columns) text += padded(column.name, column.width);
    RewindRecordset(recordset);
    for (; !recordset.eof(); recordset.moveNext()) {
        // the table ends every line, the copy only joins them
        text += "\r\n";
        text += rowLine(recordset, columns, layout);
    }
    if (layout == Layout::TextTable) text += "\r\n";
    return text;
}

}  // namespace

std::string RecordsetToTextTable(ado::Recordset& recordset) noexcept {
    try {
        return fixedWidthText(recordset, Layout::TextTable);
    } catch (...) {  // nothing may leave this noexcept function
        return {};
    }
}

std::string RecordsetToFixedText(ado::Recordset& recordset) { return fixedWidthText(recordset, Layout::FixedText); }

}  // namespace tarnwick
