/*
 * Turns a Sort text into keys of field index and direction, then orders row pointers by those
 * keys. parse splits the text at commas and parseItem resolves each item against the recordset's
 * fields, so sort works with indexes alone. A SortOrder therefore fits only rows laid out like the
 * fields it was parsed with.
 */
#include "sort_order.h"

#include "ado/ado_error.h"
#include "ado/value_compare.h"
#include "row_store.h"

#include "automation/vb_text.h"

#include <algorithm>
#include <numeric>

namespace ado {

namespace {

// The first field whose name matches without regard to case wins, so later duplicates cannot be
// sorted by.
int fieldIndex(const std::string& name, const std::vector<FieldInfo>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (automation::equalsNoCase(fields[i].name, name)) return static_cast<int>(i);
    raiseRecordsetError(error::adErrItemNotFound, "Sort field: " + name);
}

// One item of the list: "name", "name ASC", "[a name] DESC".
SortOrder::Key parseItem(const std::string& item, const std::vector<FieldInfo>& fields) {
    std::string text = automation::Trim(item);
    bool descending = false;
    // The word counts only after a space and a name: "DESC" alone stays a field name, and so does
    // "[a DESC]", which ends in a bracket.
    auto endsWithWord = [&](const char* word) {
        std::size_t n = std::char_traits<char>::length(word);
        return text.size() > n && text[text.size() - n - 1] == ' ' &&
               automation::equalsNoCase(text.substr(text.size() - n), word);
    };
    if (endsWithWord("DESC") || endsWithWord("ASC")) {
        descending = endsWithWord("DESC");
        text = automation::Trim(text.substr(0, text.rfind(' ')));
    }
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    if (text.empty()) raiseRecordsetError(error::adErrInvalidArgument, "Sort: an empty field name");
    return {static_cast<std::size_t>(fieldIndex(text, fields)), descending};
}

}  // namespace

std::shared_ptr<const SortOrder> SortOrder::parse(const std::string& text, const std::vector<FieldInfo>& fields) {
    auto order = std::make_shared<SortOrder>();
    for (const std::string& item : automation::Split(text, ",")) order->keys_.push_back(parseItem(item, fields));
    return order;
}

void SortOrder::sort(std::vector<Row*>& rows) const {
    // The keys of all rows side by side, so that comparing does not chase each row's values.
    const std::size_t width = keys_.size();
    // Row i's key k is at i * width + k: with two keys, row 3's second is at 7.
    std::vector<const automation::Variant*> keys(rows.size() * width);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<automation::Variant>& values = rows[i]->values();
        for (std::size_t k = 0; k < width; ++k) keys[i * width + k] = &values[keys_[k].field];
    }
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < width; ++k) {
            int result = compareValues(*keys[a * width + k], *keys[b * width + k]);
            // Descending flips the test, not the finished order, so equal rows keep their order in
            // both directions.
            if (result != 0) return keys_[k].descending ? result > 0 : result < 0;
        }
        return false;
    });
    std::vector<Row*> sorted(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = rows[order[i]];
    rows = std::move(sorted);
}

}  // namespace ado
