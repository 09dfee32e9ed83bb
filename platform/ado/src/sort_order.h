#pragma once
// ADO's Sort text: field names (or [bracketed names]) separated by commas, each optionally
// followed by ASC or DESC. An unknown field raises adErrItemNotFound, anything else that is not
// of this form adErrInvalidArgument.

#include "ado/field_info.h"
#include "automation/variant.h"

#include <memory>
#include <string>
#include <vector>

namespace ado {

struct Row;

class SortOrder {
public:
    struct Key {
        std::size_t field;
        bool descending;
    };

    static std::shared_ptr<const SortOrder> parse(const std::string& text, const std::vector<FieldInfo>& fields);

    // Sorts the rows; rows that compare equal keep their order.
    void sort(std::vector<Row*>& rows) const;
    const std::vector<Key>& keys() const { return keys_; }

private:
    std::vector<Key> keys_;
};

}  // namespace ado
