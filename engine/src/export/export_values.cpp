/*
 * Turns values into export text, with numbers of type Double and Single taking a path of their own
 * and other types using the recordset's display text.
 */
#include "export/export_values.h"

#include "ado/recordset.h"
#include "ado/value_text.h"
#include "automation/vb_number.h"

#include <charconv>
#include <cmath>

namespace zelk {
namespace {

using automation::VarType;

// Kept generic because the shortest digits depend on the type: a Single of 0.1 gives "0.1", while
// widened to Double it would give 0.10000000149011612.
template <typename Real>
void appendShortestNumber(std::string& out, Real value) {
    // Infinities and NaN have no digits to shorten, so they take VB's text.
    if (!std::isfinite(value)) {
        out += automation::doubleText(static_cast<double>(value));
        return;
    }
    char text[64];
    char* const end = std::to_chars(text, text + sizeof text, value).ptr;
    // VB's form of the exponent: "1E+20".
    for (char* c = text; c != end; ++c)
        if (*c == 'e') *c = 'E';
    out.append(text, end);
}

}  // namespace

void AppendExportText(std::string& out, const automation::Variant& value) {
    switch (value.type()) {
    case VarType::Null:
    case VarType::Empty: return;
    case VarType::String: out += *value.stringValue(); return;
    case VarType::Double: appendShortestNumber(out, value.toDouble()); return;
    case VarType::Single: appendShortestNumber(out, value.toSingle()); return;
    default: out += ado::displayText(value);
    }
}

std::string ExportText(const automation::Variant& value) {
    std::string text;
    AppendExportText(text, value);
    return text;
}

void MoveToFirstRow(ado::Recordset& rst) {
    // Both flags are set together only when there are no rows, and ADO's MoveFirst fails on an
    // empty recordset.
    if (!(rst.bof() && rst.eof())) rst.moveFirst();
}

}  // namespace zelk
