/*
 * Hands out names for temporary tables and drops those tables again, from two directions. Next
 * fixes the object's stamp at its first call and tries to record it in the owner table; later
 * calls only raise the counter. DropAll starts from the names this object handed out, while the
 * static sweep starts from the owner rows and looks for tables whose names fit their stamps. In
 * both, a stamp's owner row goes only after its tables, because the sweep finds leftover tables
 * through that row alone.
 */
#include "facade/temp_table_names.h"

#include "ado/connection.h"
#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/schema.h"
#include "automation/process_owner.h"
#include "automation/variant.h"
#include "automation/vb_date.h"
#include "zelk/text_values.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <utility>

namespace zelk {
namespace {

constexpr const char* kOwnerTable = "ZELK_TABLE_OWNER";
constexpr const char* kTablePrefix = "TEMP_";

// A serial of 45123.5 in process 812 gives "45123_5_812_1" for the first stamp and ends in "_2"
// for the next. The atomic counter keeps two stamps apart when threads make them at the same
// moment.
std::string newStamp() {
    static std::atomic<std::uint32_t> stampsMade{0};
    std::string serial = automation::Variant(automation::Now()).toString();
    // The names go unquoted into the drop statements, where a dot would split them into two
    // identifiers. A serial without a fraction has no dot and stays as it is.
    if (const std::size_t dot = serial.find('.'); dot != std::string::npos) serial[dot] = '_';
    return serial + "_" + std::to_string(::getpid()) + "_" + std::to_string(++stampsMade);
}

bool tableExists(ado::Connection& connection, const std::string& name) {
    // The restrictions go by position: catalog, schema, table name. The first two are left empty,
    // so only the name narrows the search.
    auto rowset = connection.openSchema(ado::adSchemaTables,
                                        {automation::Variant(), automation::Variant(), automation::Variant(name)});
    const bool found = !rowset->eof();
    rowset->close();
    return found;
}

void execute(ado::Connection& connection, const std::string& statement) {
    connection.execute(statement, nullptr, ado::adExecuteNoRecords);
}

void deleteOwnerRow(ado::Connection& connection, const std::string& stamp) {
    execute(connection, std::string("delete from ") + kOwnerTable + " where STAMP = " + TextLiteral(stamp));
}

// "TEMP_" + stamp + "_" + a counter of digits.
bool isTableOfStamp(const std::string& table, const std::string& stamp) {
    const std::string prefix = kTablePrefix + stamp + "_";
    // A name that ends right after the prefix must be refused here, since all_of is true for an
    // empty range.
    if (table.size() <= prefix.size() || !table.starts_with(prefix)) return false;
    // The digits tell apart stamps that begin alike: for stamp "45123_812_1" the table
    // "TEMP_45123_812_1_1_7" leaves "1_7", which is no counter, so it belongs to the longer stamp
    // "45123_812_1_1".
    return std::all_of(table.begin() + static_cast<std::ptrdiff_t>(prefix.size()), table.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::vector<std::string> tableNames(ado::Connection& connection) {
    std::vector<std::string> names;
    auto rowset = connection.openSchema(ado::adSchemaTables);
    for (; !rowset->eof(); rowset->moveNext()) {
        const std::string name = rowset->fields().item("TABLE_NAME").value().textOrEmpty();
        // Only a coarse filter; isTableOfStamp decides which stamp a table belongs to.
        if (name.starts_with(kTablePrefix)) names.push_back(name);
    }
    rowset->close();
    return names;
}

// The stamps of the owner rows whose process ended.
std::vector<std::string> stampsOfEndedOwners(ado::Connection& connection) {
    std::vector<std::string> stamps;
    auto rows = connection.execute(std::string("select STAMP, OWNER from ") + kOwnerTable);
    for (; !rows->eof(); rows->moveNext()) {
        const auto owner = automation::ProcessOwner::parse(rows->fields().item("OWNER").value().textOrEmpty());
        // An owner text that cannot be parsed counts as possibly running, so its row and tables
        // are left alone.
        if (owner && !owner->isRunning()) stamps.push_back(rows->fields().item("STAMP").value().textOrEmpty());
    }
    rows->close();
    return stamps;
}

}  // namespace

std::string TempTableNames::Next(ado::Connection& connection) {
    // The stamp is set before the owner row is tried, so a failed insert is not tried again by
    // later calls.
    if (stamp_.empty()) {
        stamp_ = newStamp();
        try {
            execute(connection, std::string("create table if not exists ") + kOwnerTable +
                                    " (STAMP varchar(64) primary key, OWNER varchar(255))");
            execute(connection, std::string("insert into ") + kOwnerTable + " (STAMP, OWNER) values (" +
                                    TextLiteral(stamp_) + ", " +
                                    TextLiteral(automation::ProcessOwner::current().text()) + ")");
            owned_ = true;
        } catch (...) {
            // the tables still go with the engine object; only a killed process leaves them
        }
    }
    ++counter_;
    // The name is noted before its table exists, which is why DropAll asks for each table first.
    names_.push_back(kTablePrefix + stamp_ + "_" + std::to_string(counter_));
    return names_.back();
}

void TempTableNames::DropAll(ado::Connection& connection) noexcept {
    bool allGone = true;
    for (const std::string& name : names_) {
        // Each table has its own try, so that one failed drop does not keep the others from going.
        try {
            if (tableExists(connection, name)) execute(connection, "drop table " + name);
        } catch (...) {       // nothing may leave this noexcept function
            allGone = false;  // it stays in the application database, and its owner row with it
        }
    }
    if (!owned_ || !allGone) return;
    try {
        deleteOwnerRow(connection, stamp_);
    } catch (...) {
        // the tables are gone already: an owner row left behind names none of them
    }
}

int TempTableNames::DropTablesOfEndedOwners(ado::Connection& connection) noexcept {
    int dropped = 0;
    try {
        // Without an owner table the select on it would fail; there is then nothing to sweep.
        if (!tableExists(connection, kOwnerTable)) return 0;
        const std::vector<std::string> stamps = stampsOfEndedOwners(connection);
        if (stamps.empty()) return 0;
        const std::vector<std::string> tables = tableNames(connection);
        for (const std::string& stamp : stamps) {
            bool allGone = true;
            for (const std::string& table : tables) {
                if (!isTableOfStamp(table, stamp)) continue;
                try {
                    execute(connection, "drop table " + table);
                    ++dropped;
                } catch (...) {                                            // nothing may leave this noexcept function
                    // A failed drop holds the owner row back only while the table is still there.
                    // If this question fails too, the outer catch ends the sweep.
                    allGone = allGone && !tableExists(connection, table);  // another start took it
                }
            }
            // Also reached for a stamp without tables, whose row is then simply removed.
            if (allGone) deleteOwnerRow(connection, stamp);
        }
    } catch (...) {
        // what was not dropped now is dropped at a later start
    }
    // Declared outside the try, so the drops made before a failure are still counted.
    return dropped;
}

}  // namespace zelk
