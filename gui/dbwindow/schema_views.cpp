/*
 * Turns a provider-types rowset into a standalone recordset of text columns. One constant table
 * drives the work: ShowProviderTypes walks it once, appending a display field and building the
 * matching column map for each row, so fields and maps cannot drift apart. It then opens the
 * recordset and passes it with the maps to the row copy, which reads the source forward to its end
 * and converts value by value.
 */
#include "dbwindow/schema_views.h"

#include "common/store/ado_helpers.h"

#include "ado/recordset.h"

#include <array>
#include <utility>

namespace tarnwick {
namespace {

struct DisplayColumn {
    const char* target;
    std::int32_t size;
    bool mayBeEmpty;
    const char* source;
    const char* conversion;
};

// The order here is the order of the display columns. Each source must be a field of the rowset,
// since the copy looks it up by name.
constexpr std::array kProviderTypeColumns{
    DisplayColumn{"TYPE_NAME", 30, false, "TYPE_NAME", "NO"},
    // room for the longest type name, "UnsignedSmallInt"
    DisplayColumn{"TYPE", 16, false, "DATA_TYPE", "CTYPE"},
    DisplayColumn{"SIZE", 15, false, "COLUMN_SIZE", "NO"},
    DisplayColumn{"CREATE_PARAMS", 40, true, "CREATE_PARAMS", "NO"},
    DisplayColumn{"NULLABLE", 1, false, "IS_NULLABLE", "BOOL"},
    DisplayColumn{"CASE_SENSITIVE", 15, true, "CASE_SENSITIVE", "BOOL"},
    DisplayColumn{"UNSIGNED", 1, true, "UNSIGNED_ATTRIBUTE", "BOOL"},
    DisplayColumn{"MIN_SCALE", 10, true, "MINIMUM_SCALE", "NO"},
    DisplayColumn{"MAX_SCALE", 10, true, "MAXIMUM_SCALE", "NO"},
    DisplayColumn{"IS_LONG", 1, true, "IS_LONG", "BOOL"},
    DisplayColumn{"IS_FIXED", 1, true, "IS_FIXEDLENGTH", "BOOL"},
    DisplayColumn{"FIXED_PREC_SCALE", 1, true, "FIXED_PREC_SCALE", "BOOL"},
    DisplayColumn{"AUTO_UNIQUE", 1, true, "AUTO_UNIQUE_VALUE", "BOOL"},
};

// A conversion word other than BOOL and CTYPE falls through to plain text. BOOL tests the number
// against 0, so both 1 and -1 give "Y".
automation::Variant converted(const automation::Variant& value, const std::string& conversion) {
    if (conversion == "BOOL") return automation::Variant(std::string(value.toDouble() == 0 ? "N" : "Y"));
    if (conversion == "CTYPE") return automation::Variant(AdoTypeName(static_cast<std::int32_t>(value.toDouble())));
    return automation::Variant(value.toString());
}

}  // namespace

ColumnMap MakeColumnMap(const std::string& target, const std::string& source, const std::string& conversion) {
    return ColumnMap{target, source, conversion};
}

void CopyMappedRows(ado::Recordset& display, ado::Recordset& rowset, const std::vector<ColumnMap>& maps) {
    while (!rowset.eof()) {
        display.addNew();
        for (const ColumnMap& map : maps) {
            const automation::Variant& value = rowset.fields().item(map.Source).value();
            // A Null is skipped before converted() sees it, because its numeric conversions need a
            // real value.
            if (!value.isNull()) display.fields().item(map.Target).setValue(converted(value, map.Conversion));
        }
        display.update();
        rowset.moveNext();
    }
}

std::shared_ptr<ado::Recordset> ShowProviderTypes(ado::Recordset& rowset) {
    auto display = ado::Recordset::create();
    try {
        // ADO builds a recordset without a connection only on a client cursor, and its fields must
        // be appended before it is opened.
        display->setCursorLocation(ado::adUseClient);
        std::vector<ColumnMap> maps;
        for (const DisplayColumn& column : kProviderTypeColumns) {
            display->fields().append(column.target, ado::adVarChar, column.size,
                                     column.mayBeEmpty ? ado::adFldMayBeNull : 0);
            maps.push_back(MakeColumnMap(column.target, column.source, column.conversion));
        }
        display->open();
        CopyMappedRows(*display, rowset, maps);
        return display;
    } catch (...) {  // any failure is raised again after this
        // The failure may come before open(), and closing a recordset that is not open is itself
        // an error in ADO, which would replace the first one.
        if (display->state() == ado::adStateOpen) display->close();
        throw;
    }
}

}  // namespace tarnwick
