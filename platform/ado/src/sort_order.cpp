#include "sort_order.h"

#include "ado/ado_error.h"
#include "value_compare.h"

#include "automation/vb_text.h"

namespace ado {

namespace {

int fieldIndex(const std::string& name, const std::vector<FieldInfo>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (automation::equalsNoCase(fields[i].name, name)) return static_cast<int>(i);
    raiseRecordsetError(error::adErrItemNotFound, "Sort field: " + name);
}

// One item of the list: "name", "name ASC", "[a name] DESC".
SortOrder::Key parseItem(const std::string& item, const std::vector<FieldInfo>& fields) {
    std::string text = automation::Trim(item);
    bool descending = false;
    auto endsWithWord = [&](const char* word) {
        std::size_t n = std::char_traits<char>::length(word);
        return text.size() > n && text[text.size() - n - 1] == ' ' && automation::equalsNoCase(text.substr(text.size() - n), word);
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

bool SortOrder::before(const std::vector<automation::Variant>& a, const std::vector<automation::Variant>& b) const {
    for (const Key& key : keys_) {
        int order = compareValues(a[key.field], b[key.field]);
        if (order != 0) return key.descending ? order > 0 : order < 0;
    }
    return false;
}

}  // namespace ado
