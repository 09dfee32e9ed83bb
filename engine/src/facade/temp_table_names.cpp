#include "facade/temp_table_names.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"
#include "automation/variant.h"
#include "automation/vb_date.h"

#include <unistd.h>

#include <atomic>

namespace zelk {
namespace {

std::string newStamp() {
    static std::atomic<std::uint32_t> stampsMade{0};
    std::string serial = automation::Variant(automation::Now()).toString();
    if (const std::size_t dot = serial.find('.'); dot != std::string::npos) serial[dot] = '_';
    return serial + "_" + std::to_string(::getpid()) + "_" + std::to_string(++stampsMade);
}

bool tableExists(ado::Connection& connection, const std::string& name) {
    auto rowset = connection.openSchema(ado::adSchemaTables, {automation::Variant(), automation::Variant(),
                                                              automation::Variant(name)});
    const bool found = !rowset->eof();
    rowset->close();
    return found;
}

}  // namespace

std::string TempTableNames::Next() {
    if (stamp_.empty()) stamp_ = newStamp();
    ++counter_;
    names_.push_back("TEMP_" + stamp_ + "_" + std::to_string(counter_));
    return names_.back();
}

void TempTableNames::DropAll(ado::Connection& connection) noexcept {
    for (const std::string& name : names_) {
        try {
            if (tableExists(connection, name)) connection.execute("drop table " + name);
        } catch (...) {
            // A table that cannot be dropped stays in the application database.
        }
    }
}

}  // namespace zelk
