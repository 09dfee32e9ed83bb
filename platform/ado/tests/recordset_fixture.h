#pragma once
// Small recordsets for the tests and helpers to look at their views.

#include "ado/recordset.h"
#include "automation/vb_date.h"

#include <memory>
#include <string>
#include <vector>

namespace ado::testing {

using automation::Variant;

// id (integer), name (varchar 20, nullable), born (timestamp), amount (numeric 10,2),
// active (boolean) with six rows; bookmarks 1 to 6 in this order.
inline std::shared_ptr<Recordset> makePeople() {
    auto rs = Recordset::create();
    rs->fields().append("id", adInteger, 4, adFldFixed);
    rs->fields().append("name", adVarChar, 20, adFldIsNullable | adFldMayBeNull);
    rs->fields().append("born", adDBTimeStamp, 16, adFldMayBeNull);
    Field& amount = rs->fields().append("amount", adNumeric, 19, adFldMayBeNull);
    amount.setPrecision(10);
    amount.setNumericScale(2);
    rs->fields().append("active", adBoolean);
    rs->open();
    auto date = [](int y, int m, int d) { return Variant::date(automation::DateSerial(y, m, d)); };
    rs->loadRow({Variant(1), Variant("Smith"), date(1970, 5, 1), Variant("10.50"), Variant(true)});
    rs->loadRow({Variant(2), Variant("jones"), date(1985, 1, 31), Variant("200"), Variant(false)});
    rs->loadRow({Variant(3), Variant("O'Brien"), Variant::null(), Variant("-3.25"), Variant(true)});
    rs->loadRow({Variant(4), Variant::null(), date(1970, 5, 1), Variant::null(), Variant(false)});
    rs->loadRow({Variant(5), Variant("Smithers"), date(2001, 12, 24), Variant("10.5"), Variant(true)});
    rs->loadRow({Variant(6), Variant("Adams"), date(1999, 7, 4), Variant("99.99"), Variant(false)});
    rs->moveFirst();
    return rs;
}

// The bookmarks of the view from its first row; leaves the recordset at EOF.
inline std::vector<std::size_t> bookmarks(Recordset& rs) {
    std::vector<std::size_t> result;
    if (rs.recordCount() == 0) return result;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) result.push_back(static_cast<std::size_t>(rs.bookmark().toInt64()));
    return result;
}

// The values of one field down the view from its first row.
inline std::vector<std::string> column(Recordset& rs, const char* field) {
    std::vector<std::string> result;
    if (rs.recordCount() == 0) return result;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) result.push_back(rs.fields()[field].value().textOrEmpty());
    return result;
}

}  // namespace ado::testing
