#pragma once
// The text views that JetDB hands out (columns, keys, indexes, query fields and parameters):
// a client-side recordset of text columns named by a header of names separated by "|", one
// row per line of values, handed over with its cursor after the last row (at BOF and EOF
// when it has none), so that readers move to the first row themselves.

#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {
class Recordset;
}

namespace tarnwick {

class JetTextRecordset {
public:
    explicit JetTextRecordset(const std::string& header, char separator = '|');

    // One row from a line of values separated by the separator, the n-th value in the n-th
    // column: an empty value between two separators is "", while a line that ends with the
    // separator leaves its last cell Null. More values than columns raise the recordset's
    // error.
    void addLine(const std::string& line);
    // One row of values taken whole, so that a value may hold the separator; a last value that
    // is empty leaves its cell Null, as a line ending with the separator does.
    void addRow(std::vector<std::string> values);

    // The recordset: variable-length text columns 255 characters wide, wider where a value is
    // longer.
    std::shared_ptr<ado::Recordset> take();

private:
    void addCells(std::vector<std::string> values, bool lastEmptyIsNull);

    char separator_;
    std::vector<std::string> names_;
    std::vector<std::int32_t> widths_;
    std::vector<std::vector<automation::Variant>> rows_;
};

}  // namespace tarnwick
