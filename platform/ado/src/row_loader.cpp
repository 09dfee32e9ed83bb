/*
 * Gathers rows value by value in a compact batch and hands the batch to a recordset in one step.
 * Each row is a put() per field, in field order, closed by endRow(); field_ counts the values put
 * so far. The recordset sees nothing until finish().
 */
#include "ado/row_loader.h"

#include "ado/ado_error.h"
#include "ado/recordset.h"
#include "field_value.h"
#include "packed_rows.h"

#include <utility>

namespace ado {

RowLoader::RowLoader(Recordset& recordset) : recordset_(recordset) {
    recordset_.requireOpen();
    rows_ = std::make_shared<PackedRows>(recordset_.fields().count());
}

RowLoader::~RowLoader() = default;

void RowLoader::put(automation::Variant value) {
    if (field_ >= rows_->fieldCount())
        raiseRecordsetError(error::adErrInvalidArgument, "A row needs one value per field.");
    if (value.type() == automation::VarType::Object)
        raiseRecordsetError(error::adErrInvalidArgument, "An object reference cannot be kept in a loaded row.");
    // The row is begun by its first value, after the checks above, so a refused first value leaves
    // no row begun.
    if (field_ == 0) rows_->beginRow();
    rows_->put(toFieldValue(recordset_.fieldInfo(field_), std::move(value)));
    ++field_;
}

void RowLoader::endRow() {
    if (field_ != rows_->fieldCount())
        raiseRecordsetError(error::adErrInvalidArgument, "A row needs one value per field.");
    if (field_ == 0) rows_->beginRow();  // a recordset without fields
    rows_->endRow();
    field_ = 0;
}

void RowLoader::finish() {
    field_ = 0;
    if (rows_->size() == 0) return;
    // The loader keeps a new, empty batch of the same width, so it can go on loading after
    // finish().
    auto loaded = std::exchange(rows_, std::make_shared<PackedRows>(rows_->fieldCount()));
    recordset_.loadRows(std::shared_ptr<const PackedRows>(std::move(loaded)));
}

}  // namespace ado
