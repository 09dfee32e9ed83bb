/*
 * Gives ADO type numbers their group codes and keeps, per family of types, an ordered list of type
 * numbers. BuildAdoTypeTable fills the table, and GetTypeGroup answers from the shared one that
 * adoTypeTable() returns. The group code selects the branch of the target type search, and the
 * lists set the order in which a substitute is looked for, so moving an item changes the types
 * chosen.
 */
#include "types/ado_type_table.h"

#include "base/engine_library.h"

#include "automation/engine_error.h"

#include <algorithm>

namespace zelk {

AdoTypeTable::AdoTypeTable(std::vector<AdoTypeRow> rows, std::vector<std::int32_t> wholeNumbers,
                           std::vector<std::int32_t> approximateNumbers, std::vector<std::int32_t> dates,
                           std::vector<std::int32_t> characters, std::vector<std::int32_t> binaries)
    : rows_(std::move(rows)),
      wholeNumbers_(std::move(wholeNumbers)),
      approximateNumbers_(std::move(approximateNumbers)),
      dates_(std::move(dates)),
      characters_(std::move(characters)),
      binaries_(std::move(binaries)) {}

const std::string& AdoTypeTable::groupOf(std::int32_t adoType) const {
    auto row = std::find_if(rows_.begin(), rows_.end(), [&](const AdoTypeRow& r) { return r.dataType == adoType; });
    // The table reports an unknown number as an error instead of returning an empty code, so
    // callers need no test of their own.
    if (row == rows_.end())
        throw automation::EngineError(3021, "ADODB.Recordset",
                                      "Either BOF or EOF is True, or the current record has been deleted. "
                                      "Requested operation requires a current record.");
    return row->groupCode;
}

AdoTypeTable BuildAdoTypeTable() {
    std::vector<AdoTypeRow> rows = {
        {"adSmallInt", 2, "N"},
        {"adInteger", 3, "N"},
        {"adSingle", 4, "X"},
        {"adDouble", 5, "X"},
        {"adCurrency", 6, "O"},
        {"adDate", 7, "D"},
        {"adBoolean", 11, "N"},
        {"adDecimal", 14, "NX"},
        {"adTinyInt", 16, "N"},
        {"adUnsignedTinyInt", 17, "N"},
        {"adUnsignedSmallInt", 18, "N"},
        {"adUnsignedInt", 19, "N"},
        {"adBigInt", 20, "N"},
        {"adUnsignedBigInt", 21, "N"},
        {"adGUID", 72, "O"},
        {"adBinary", 128, "B"},
        {"adChar", 129, "C"},
        {"adWChar", 130, "C"},
        {"adNumeric", 131, "NX"},
        {"adDBDate", 133, "D"},
        {"adDBTime", 134, "T"},
        {"adDBTimeStamp", 135, "D"},
        {"adVarChar", 200, "C"},
        {"adLongVarChar", 201, "C"},
        {"adVarWChar", 202, "C"},
        {"adLongVarWChar", 203, "C"},
        {"adVarBinary", 204, "B"},
        {"adLongVarBinary", 205, "B"},
    };
    // Widening only moves forward: adInteger (3) goes on to 19, 20, 21, 14 and 131, never back to
    // 2. The decimals 14 and 131 end both number lists as the last resort. The dates are read from
    // the back, so 135 is tried first.
    return AdoTypeTable(std::move(rows), {11, 16, 17, 2, 18, 3, 19, 20, 21, 14, 131}, {4, 5, 14, 131},
                        {7, 133, 134, 135}, {129, 200, 130, 202, 201, 203}, {128, 204, 205});
}

const std::string& GetTypeGroup(std::int32_t adoType) { return adoTypeTable().groupOf(adoType); }

}  // namespace zelk
