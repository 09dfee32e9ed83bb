/*
 * Renders a recordset as a text table: title, message, column names, a dashed line and the rows.
 * All rows are read into memory before a line is built, because a column's width is known only
 * after its last value.
 */
#include "sync/db_reporter.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/vb_text.h"
#include "zelk/text_values.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace zelk {
namespace {

constexpr std::size_t kMaxColumns = 101;

// The cells of one line, each trimmed and padded to its column's width, joined by "|".
std::string tableLine(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths,
                      std::string_view mode) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += "|";
        // PadText takes a 32-bit width, so a larger one is capped before the cast.
        const auto width = std::min<std::size_t>(widths[i], std::numeric_limits<std::int32_t>::max());
        line += PadText(automation::Trim(cells[i]), static_cast<std::int32_t>(width), mode);
    }
    return line;
}

}  // namespace

std::string DbReporter::PrintResult(std::shared_ptr<ado::Recordset>& result) {
    // A missing recordset and one already at its end give the same text, without the title.
    if (!result || result->eof()) return msgFor0Row_ + automation::vbCrLf;
    const std::size_t columns = result->fields().count();
    if (columns > kMaxColumns) automation::raiseRuntimeError(automation::vb_error::kSubscriptOutOfRange);

    std::vector<std::string> names;
    std::vector<std::size_t> widths;
    for (std::size_t i = 0; i < columns; ++i) {
        names.push_back(result->fields().item(i).name());
        // The name sets the starting width and longer values widen it: "id" over "7" and "1204"
        // ends at 4.
        widths.push_back(automation::Len(names.back()));
    }
    std::vector<std::vector<std::string>> rows;
    // Reads from the current row and leaves the recordset at its end, so printing it again without
    // moving back gives the text for no rows.
    for (; !result->eof(); result->moveNext()) {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < columns; ++i) {
            texts.push_back(VariantText(result->fields().item(i).value()));
            widths[i] = std::max(widths[i], automation::Len(texts.back()));
        }
        rows.push_back(std::move(texts));
    }

    std::vector<std::string> dashes;
    for (const std::size_t width : widths) dashes.push_back(std::string(width, '-'));
    std::string report = title_ + automation::vbCrLf + msgForNRow_ + automation::vbCrLf +
                         tableLine(names, widths, "c") + automation::vbCrLf + tableLine(dashes, widths, "l") +
                         automation::vbCrLf;
    for (const auto& row : rows) report += tableLine(row, widths, "l") + automation::vbCrLf;
    return report;
}

}  // namespace zelk
