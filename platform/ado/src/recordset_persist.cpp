// Opening and saving the persisted XML rowset format.
#include "ado/ado_error.h"
#include "ado/recordset.h"
#include "row_store.h"
#include "xml_rowset_reader.h"
#include "xml_rowset_writer.h"

#include <algorithm>

namespace ado {

void Recordset::openFile(const std::string& path) {
    if (store_) raiseRecordsetError(error::adErrObjectOpen);
    auto store = std::make_shared<RowStore>();
    readXmlRowset(path, *store);
    attach(std::move(store));
}

void Recordset::save(const std::string& path, PersistFormat format) {
    requireOpen();
    requireScrollable("Save");
    if (format != adPersistXML)
        raiseRecordsetError(error::adErrFeatureNotAvailable, "Recordsets are saved as XML only.");
    finishEdit();
    // Under a filter only the rows it lets through are saved; rows keep their delivered order.
    std::vector<const Row*> rows;
    if (filter_) {
        syncView();
        rows.assign(view_.begin(), view_.end());
        std::sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) { return a->bookmark < b->bookmark; });
    } else {
        rows.assign(store_->rows.begin(), store_->rows.end());
    }
    writeXmlRowset(path, store_->fields, rows);
}

}  // namespace ado
