/*
 * Cleans up and reads ADO results for callers that need a plain outcome. The closing paths and the
 * property readers turn a thrown error into silence or "", while taking the first result raises an
 * error when the item is no recordset.
 */
#include "storage/result_helpers.h"

#include "ado/connection.h"
#include "ado/properties.h"
#include "ado/recordset.h"

#include "automation/runtime_errors.h"
#include "automation/vb_text.h"

namespace zelk {

OpenRowset::~OpenRowset() {
    try {
        if (ado::isOpen(rowset_)) rowset_->close();
    } catch (...) {
        // a destructor: the rowset's reader has its outcome already
    }
}

std::shared_ptr<ado::Recordset> FirstResultRecordset(std::shared_ptr<automation::Collection>& results) {
    // Moving first empties the caller's pointer even if the raise below leaves, and held keeps the
    // collection alive while its first item is read.
    const std::shared_ptr<automation::Collection> held = std::move(results);
    auto recordset = held->item(1).object<ado::Recordset>();
    if (!recordset) automation::raiseRuntimeError(automation::vb_error::kTypeMismatch);
    return recordset;
}

bool IsEmptyRecordset(const ado::Recordset& rst) { return rst.bof() && rst.eof(); }

void CloseRecordset(std::shared_ptr<ado::Recordset>& rs) noexcept {
    const auto held = std::move(rs);
    try {
        if (ado::isOpen(held)) held->close();
    } catch (...) {
        // A recordset that cannot close is let go all the same.
    }
}

std::string GetConnectionProperty(const ado::Connection& connection, std::string_view name) {
    try {
        // The other overload catches its own errors; this try covers a failure of properties()
        // itself.
        return GetConnectionProperty(connection.properties(), name);
    } catch (const std::exception&) {
        return {};
    }
}

std::string GetConnectionProperty(const ado::Properties& properties, std::string_view name) {
    try {
        std::string value = properties.item(name).value.textOrEmpty();
        if (name == "DBMS Name") {
            const std::string upper = automation::UCase(value);
            // "Ora8" gives "Oracle", while "ORACLE" comes back as the driver spelled it.
            if (upper.starts_with("ORA") && upper != "ORACLE") return "Oracle";
        }
        return value;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace zelk
