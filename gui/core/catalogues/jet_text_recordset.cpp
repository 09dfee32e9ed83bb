/*
 * Collects text rows in memory and turns them into an open client-side recordset in one go. Both
 * ways of adding a row meet in addCells, which checks the count, pads the row with Null and widens
 * columns. take comes last: it needs the final widths before it defines the fields.
 */
#include "core/catalogues/jet_text_recordset.h"

#include "ado/ado_error.h"
#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/text_values.h"

#include <algorithm>

namespace tarnwick {
namespace {

constexpr std::int32_t kTextWidth = 255;

}  // namespace

// widths_ is sized from names_, so names_ must stay declared before it in the class.
JetTextRecordset::JetTextRecordset(const std::string& header, char separator)
    : separator_(separator), names_(zelk::SplitTokens(header, separator)), widths_(names_.size(), kTextWidth) {}

void JetTextRecordset::addLine(const std::string& line) {
    // the tokenizer yields nothing after a final separator: that cell stays Null
    addCells(zelk::SplitTokens(line, separator_), false);
}

void JetTextRecordset::addRow(std::vector<std::string> values) { addCells(std::move(values), true); }

void JetTextRecordset::addCells(std::vector<std::string> values, bool lastEmptyIsNull) {
    // Checked before anything changes, so a refused row leaves widths and rows as they were. An
    // empty last value still counts here.
    if (values.size() > names_.size())
        ado::raiseRecordsetError(
            ado::error::adErrItemNotFound,
            "A row of " + std::to_string(values.size()) + " values for " + std::to_string(names_.size()) + " columns.");
    if (lastEmptyIsNull && !values.empty() && values.back().empty()) values.pop_back();
    std::vector<automation::Variant> row(names_.size(), automation::Variant::null());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Measured before the move in the next line empties the value. A 300-character value
        // widens its column from 255 to 300.
        widths_[i] = std::max(widths_[i], static_cast<std::int32_t>(automation::Len(values[i])));
        row[i] = automation::Variant(std::move(values[i]));
    }
    rows_.push_back(std::move(row));
}

std::shared_ptr<ado::Recordset> JetTextRecordset::take() {
    auto recordset = ado::Recordset::create();
    recordset->setCursorLocation(ado::adUseClient);
    for (std::size_t i = 0; i < names_.size(); ++i) recordset->fields().append(names_[i], ado::adVarChar, widths_[i]);
    recordset->open();
    recordset->loadRows(std::move(rows_));
    rows_.clear();
    if (recordset->recordCount() > 0) {
        recordset->moveLast();
        recordset->moveNext();
    }
    return recordset;
}

}  // namespace tarnwick
