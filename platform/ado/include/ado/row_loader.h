#pragma once
// Rows added to a fabricated recordset value by value: each value is converted to its field's
// type as Recordset::loadRow converts it and packed at once, so that no Variant vector is made
// or kept for a row. The rows join the recordset together, its views told once.

#include "automation/variant.h"

#include <cstddef>
#include <memory>

namespace ado {

class PackedRows;
class Recordset;

class RowLoader {
public:
    // For the open recordset, whose fields stay as they are while rows are put.
    explicit RowLoader(Recordset& recordset);
    ~RowLoader();
    RowLoader(const RowLoader&) = delete;
    RowLoader& operator=(const RowLoader&) = delete;

    // The row's next value, in field order. Raises as loadRow does for a value its field cannot
    // take, and adErrInvalidArgument for an object reference or a value past the last field.
    void put(automation::Variant value);
    // Ends the row; adErrInvalidArgument unless it has a value per field.
    void endRow();
    // Adds the rows ended so far to the recordset, after its rows, and starts again empty.
    void finish();

private:
    Recordset& recordset_;
    std::shared_ptr<PackedRows> rows_;
    std::size_t field_ = 0;  // the next value's field
};

}  // namespace ado
