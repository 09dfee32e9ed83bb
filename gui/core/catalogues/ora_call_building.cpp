/*
 * Turns the rows of an Oracle argument list into what a command needs to run the call.
 * CheckRecordsetParams sorts a list by its recordset arguments. For PL/SQL tables,
 * BuildCallWithResultset writes the call text and notes which rows became "?", and
 * AddCallParameters then walks the same rows in the same order to add a parameter for each;
 * otherwise AddProcParameters works from the rows alone. Both end in AddOraParameter, which
 * settles direction, type, size and value. ValueInArray stands apart as a typed search.
 */
#include "core/catalogues/ora_call_building.h"

#include "ado/command.h"
#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "sqltext/identifiers.h"

#include <algorithm>

namespace tarnwick {
namespace {

// A name of the dictionary as the call writes it: a part that is no bare name in double quotes,
// so that it stays one name.
std::string catalogueName(std::string_view name) {
    return sqltext::writeQualifiedName(name, [](std::string_view part) { return sqltext::quoteName(part); });
}

constexpr const char* kRefCursorType = "REF CURSOR";
constexpr const char* kRecordType = "PL/SQL RECORD";
constexpr const char* kTableType = "PL/SQL TABLE";
constexpr const char* kBooleanType = "PL/SQL BOOLEAN";

constexpr const char* kRecordsetText =
    "Tarnwick supports parameters of recordset type, provided\r\n"
    "1. only one parameter is of recordset type;\r\n"
    "2. it is an output parameter;\r\n"
    "3. it is the last one in the parameter list.";
constexpr const char* kBooleanText =
    "Tarnwick does not support parameters of PL/SQL Boolean type.\r\n"
    "However, you can still use this tool indirectly through a wrapper \r\n"
    "procedure, which takes parameters of regular data types, does type\r\n"
    "conversion and then calls the target procedure.";

constexpr std::int32_t kMinimumVarcharSize = 80;
constexpr std::int32_t kVarcharOutputSize = 32767;
constexpr std::uint8_t kNumberPrecision = 38;

std::string fieldText(ado::Recordset& rows, const char* name) { return rows.fields()[name].value().textOrEmpty(); }

// An argument row as the builders read it.
struct ArgumentRow {
    std::string name;
    std::string type;
    std::string inOut;
    OraNumberShape number;
};

// Precision and scale are optional columns: where the recordset lacks them they stay Null, and a
// NUMBER is then passed as a double.
ArgumentRow argumentOf(ado::Recordset& rows) {
    ado::Fields& fields = rows.fields();
    ArgumentRow row{fieldText(rows, "ARGUMENT_NAME"), fieldText(rows, "DATA_TYPE"), fieldText(rows, "IN_OUT"), {}};
    if (fields.indexOf("DATA_PRECISION") >= 0) row.number.precision = fields["DATA_PRECISION"].value();
    if (fields.indexOf("DATA_SCALE") >= 0) row.number.scale = fields["DATA_SCALE"].value();
    return row;
}

void addArgument(ado::Command& cmd, const ArgumentRow& row, bool& hasOutput, const OraInputValues& values) {
    AddOraParameter(cmd, row.name, row.type, row.inOut, values.valueOf(row.name), hasOutput, row.number);
}

// The comparison is exact. For any other IN_OUT text a named argument gets an unknown direction,
// while an unnamed one is still taken as the return value.
ado::ParameterDirection directionOf(const std::string& inOut, bool named) {
    if (inOut == "IN") return ado::adParamInput;
    if (inOut == "OUT") return named ? ado::adParamOutput : ado::adParamReturnValue;
    if (inOut == "IN/OUT") return ado::adParamInputOutput;
    return named ? ado::adParamUnknown : ado::adParamReturnValue;
}

// Clamping comes before the narrowing cast, which would otherwise wrap: 300 gives 255 and not 44,
// -5 gives 0 and not 251.
std::uint8_t numberPart(const automation::Variant& value, std::uint8_t fallback) {
    if (value.isNull() || value.isEmpty()) return fallback;
    return static_cast<std::uint8_t>(std::clamp(value.toInt32(), 0, 255));
}

// The try block sits inside the loop over elements, so one element that fails to convert does not
// end the search. The searched value is converted by the caller, outside this protection, and an
// error there is passed on.
template <typename Read>
bool anyEqual(const std::vector<automation::Variant>& array, Read read) {
    return std::any_of(array.begin(), array.end(), [&](const automation::Variant& element) {
        try {
            return read(element);
        } catch (const std::exception&) {
            return false;  // an element that does not convert to the value's kind is not equal
        }
    });
}

}  // namespace

// Upper-casing here must match the one in valueOf. "p_id" and "P_ID" are one entry, and the later
// text replaces the earlier.
void OraInputValues::set(const std::string& name, std::string value) {
    values_[automation::UCase(name)] = std::move(value);
}

const std::string& OraInputValues::valueOf(const std::string& name) const {
    // Static because the function returns a reference, which must outlive the call when no entry
    // is found.
    static const std::string none;
    const auto found = values_.find(automation::UCase(name));
    return found == values_.end() ? none : found->second;
}

bool IsRecordsetType(std::string_view oracleType) {
    return oracleType == kRefCursorType || oracleType == kRecordType || oracleType == kTableType;
}

// The verdict comes from counting the kinds first and looking at the order afterwards. A Boolean
// anywhere ends the check at once, whatever recordset arguments the list also holds.
std::string CheckRecordsetParams(const std::vector<std::string>& types, std::string& message) {
    message.clear();
    std::size_t tables = 0;
    std::size_t cursors = 0;  // REF CURSOR or PL/SQL RECORD
    for (const std::string& type : types) {
        if (type == kBooleanType) {
            message = kBooleanText;
            return {};
        }
        if (type == kTableType) ++tables;
        if (type == kRefCursorType || type == kRecordType) ++cursors;
    }
    if (tables == 0 && cursors == 0) return kNoRecordset;
    const auto tooComplicated = [&] {
        message = kRecordsetText;
        return std::string(kTooComplicated);
    };
    if ((tables > 0 && cursors > 0) || cursors > 1) return tooComplicated();
    // At least one type was counted, so back() has an element to return. A lone PL/SQL RECORD
    // counts as a cursor but is refused here even in last place.
    if (types.back() != kRefCursorType && types.back() != kTableType) return tooComplicated();
    // With no tables, the tests above leave just one possibility: a single REF CURSOR at the end.
    if (tables == 0) return kRefCursor;
    // The last "tables" entries must all be tables. For TABLE, NUMBER, TABLE the count is 2, the
    // last two are NUMBER and TABLE, and the list is refused.
    const bool tablesCloseTheList = std::all_of(types.end() - static_cast<std::ptrdiff_t>(tables), types.end(),
                                                [](const std::string& type) { return type == kTableType; });
    return tablesCloseTheList ? std::string(kPlsqlTable) : tooComplicated();
}

ado::DataType OraTypeToAdoType(std::string_view oracleType, bool numberHasPrecisionOrScale) {
    if (oracleType == "VARCHAR2" || oracleType == kBooleanType) return ado::adVarChar;
    if (oracleType == "DATE") return ado::adDate;
    if (oracleType == "NUMBER") return numberHasPrecisionOrScale ? ado::adNumeric : ado::adDouble;
    return ado::adEmpty;
}

// For procedure P with arguments A (VARCHAR2), B and C (both PL/SQL TABLE), the items grow from
// "?" to "?,{resultset 1000,B" and "?,{resultset 1000,B,C", and the result is "{call
// P(?,{resultset 1000,B,C})}" with positions {1}. Row numbers are appended, so positions should
// come in empty. The recordset is left at its end.
std::string BuildCallWithResultset(const std::string& procName, ado::Recordset& arguments,
                                   std::vector<std::size_t>& positions) {
    std::string items;
    bool inResultset = false;
    bool first = true;
    std::size_t row = 0;
    if (arguments.recordCount() > 0) arguments.moveFirst();
    for (; !arguments.eof(); arguments.moveNext()) {
        ++row;
        const std::string name = fieldText(arguments, "ARGUMENT_NAME");
        if (fieldText(arguments, "DATA_TYPE") != kTableType) {
            // The open run has to be closed before the comma that separates the next argument, or
            // the "?" would land inside the braces.
            if (inResultset) items += "}";
            inResultset = false;
            if (!first) items += ",";
            items += "?";
            positions.push_back(row);
        } else {
            if (!inResultset) {
                if (!first) items += ",";
                items += "{resultset 1000";
                inResultset = true;
            }
            items += "," + catalogueName(name);
        }
        first = false;
    }
    // A run that reaches the end of the list has no following argument to close it.
    if (inResultset) items += "}";
    return "{call " + catalogueName(procName) + "(" + items + ")}";
}

// hasResultSet is reset on entry, but hasOutput is only ever raised, so the caller must initialise
// it.
void AddProcParameters(ado::Command& cmd, ado::Recordset& arguments, bool& hasResultSet, bool& hasOutput,
                       const OraInputValues& values) {
    hasResultSet = false;
    if (arguments.recordCount() <= 0) return;
    std::vector<ArgumentRow> rows;
    // All rows are read before any parameter is added, because the type of the last one decides
    // whether it is left out.
    for (arguments.moveFirst(); !arguments.eof(); arguments.moveNext()) rows.push_back(argumentOf(arguments));
    if (IsRecordsetType(rows.back().type)) {
        hasResultSet = true;
        rows.pop_back();
    }
    for (const ArgumentRow& row : rows)
        if (row.type != kRefCursorType) addArgument(cmd, row, hasOutput, values);
}

// Walks rows and positions side by side, which works only while positions is ascending and the
// recordset has the order it had when the text was built. With positions {1,3}, row 1 is added,
// row 2 skipped, row 3 added, and the walk stops.
void AddCallParameters(ado::Command& cmd, ado::Recordset& arguments, bool& hasOutput, const OraInputValues& values,
                       const std::vector<std::size_t>& positions) {
    if (positions.empty() || arguments.recordCount() <= 0) return;
    auto next = positions.begin();
    std::size_t row = 0;
    for (arguments.moveFirst(); !arguments.eof() && next != positions.end(); arguments.moveNext()) {
        if (++row != *next) continue;
        addArgument(cmd, argumentOf(arguments), hasOutput, values);
        ++next;
    }
}

void AddOraParameter(ado::Command& cmd, const std::string& name, const std::string& oracleType,
                     const std::string& inOut, const std::string& value, bool& hasOutput,
                     const OraNumberShape& number) {
    const ado::ParameterDirection direction = directionOf(inOut, !name.empty());
    const bool shaped = !number.precision.isNull() || !number.scale.isNull();
    const ado::DataType type = OraTypeToAdoType(oracleType, shaped);
    const bool output = inOut == "OUT" || inOut == "IN/OUT";
    // Only VARCHAR2 gets a size. An input of 12 characters is sized 80, one of 200 characters 200.
    std::int32_t size = 0;
    if (oracleType == "VARCHAR2")
        size = output ? kVarcharOutputSize
                      : std::max(kMinimumVarcharSize, static_cast<std::int32_t>(automation::Len(value)));
    auto parameter = cmd.createParameter(name, type, direction, size);
    // One of the two values is enough to make the type numeric, so the other may still be Null:
    // precision 10 without a scale becomes 10 and 0, a scale without a precision gets precision
    // 38.
    if (type == ado::adNumeric) {
        parameter->setPrecision(numberPart(number.precision, kNumberPrecision));
        parameter->setNumericScale(numberPart(number.scale, 0));
    }
    cmd.parameters().append(parameter);
    if (output) hasOutput = true;
    // A pure output is appended without a value.
    if (inOut != "IN" && inOut != "IN/OUT") return;
    // An empty DATE text skips the date conversion and is set as empty text.
    if (oracleType == "DATE" && !value.empty())
        parameter->setValue(automation::Variant::date(automation::Variant(value).toDate()));
    else
        parameter->setValue(automation::Variant(value));
}

bool ValueInArray(const automation::Variant& value, const std::vector<automation::Variant>& array) {
    using automation::VarType;
    // The kind of the searched value, not that of the elements, picks the conversion applied to
    // each element. Swapping the two sides can therefore change the answer.
    switch (value.type()) {
    case VarType::String: {
        const std::string& text = *value.stringValue();
        return anyEqual(array, [&](const automation::Variant& element) { return element.toString() == text; });
    }
    case VarType::Integer:
    case VarType::Long: {
        const std::int32_t number = value.toInt32();
        return anyEqual(array, [&](const automation::Variant& element) { return element.toInt32() == number; });
    }
    case VarType::Single:
    case VarType::Double:
    case VarType::Decimal: {
        // Compared exactly, without a tolerance, so results of arithmetic may miss an element that
        // looks the same when printed.
        const double number = value.toDouble();
        return anyEqual(array, [&](const automation::Variant& element) { return element.toDouble() == number; });
    }
    case VarType::Date: {
        const double date = value.toDate();
        return anyEqual(array, [&](const automation::Variant& element) { return element.toDate() == date; });
    }
    default: return false;
    }
}

}  // namespace tarnwick
