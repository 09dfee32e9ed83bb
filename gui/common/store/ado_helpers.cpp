/*
 * Gathers small helpers around ADO objects: naming type codes, building text commands, closing and
 * rewinding recordsets, and turning field values into text. Closing swallows its errors, so it can
 * stand in catch blocks without replacing the error being handled, while TextCommand and
 * RaiseIfClosed report an unusable object before it is used.
 */
#include "common/store/ado_helpers.h"

#include "common/framework/shared_procedures.h"

#include "automation/engine_error.h"

#include <array>
#include <utility>

namespace tarnwick {
namespace {

// The length is written out: a further entry without a higher number does not compile, and a
// removed one without a lower number leaves a pair of code 0 and a null name at the end.
constexpr std::array<std::pair<std::int32_t, const char*>, 32> kTypeNames{{
    {2, "SmallInt"},
    {3, "Integer"},
    {4, "Single"},
    {5, "Double"},
    {6, "Currency"},
    {7, "Date"},
    {8, "BSTR"},
    {11, "Boolean"},
    {12, "Variant"},
    {14, "Decimal"},
    {16, "TinyInt"},
    {17, "UnsignedTinyInt"},
    {18, "UnsignedSmallInt"},
    {19, "UnsignedInt"},
    {20, "BigInt"},
    {21, "UnsignedBigInt"},
    {72, "GUID"},
    {128, "Binary"},
    {129, "Char"},
    {130, "WChar"},
    {131, "Numeric"},
    {132, "UserDefined"},
    {133, "DBDate"},
    {134, "DBTime"},
    {135, "DBTimeStamp"},
    {139, "VarNumeric"},
    {200, "VarChar"},
    {201, "LongVarChar"},
    {202, "VarWChar"},
    {203, "LongVarWChar"},
    {204, "VarBinary"},
    {205, "LongVarBinary"},
}};

}  // namespace

std::string AdoTypeName(std::int32_t code) {
    for (const auto& [typeCode, name] : kTypeNames)
        if (typeCode == code) return name;
    return {};
}

std::shared_ptr<ado::Command> TextCommand(const std::shared_ptr<ado::Connection>& connection, const std::string& text) {
    constexpr std::int32_t kObjectNotSet = 91;
    if (!connection) automation::raiseRuntimeError(kObjectNotSet, "Object variable or With block variable not set");
    auto command = ado::Command::create();
    command->setActiveConnection(connection);
    command->setCommandText(text);
    // Tells ADO that the text is a statement, so it need not find out whether it names a table or
    // a procedure.
    command->setCommandType(ado::adCmdText);
    return command;
}
namespace {

template <typename AdoObject>
void closeAndDrop(std::shared_ptr<AdoObject>& object) noexcept {
    if (!object) return;
    try {
        // ADO raises an error when a closed object is closed again, hence the test. The reset
        // comes last, so a close that throws skips it.
        if (object->state() != ado::adStateClosed) object->close();
        object.reset();
    } catch (...) {
        // the reference stays, as the caller had it
    }
}

}  // namespace

void CloseAdoObject(std::shared_ptr<ado::Recordset>& recordset) noexcept { closeAndDrop(recordset); }

void CloseAdoObject(std::shared_ptr<ado::Connection>& connection) noexcept { closeAndDrop(connection); }

std::string FieldText(const ado::Field& field) {
    // Reading and converting both stand in the try, so one bad value becomes text instead of
    // ending the caller's loop over the fields.
    try {
        const automation::Variant value = field.value();
        return value.isNull() ? "NULL" : value.toString();
    } catch (const automation::EngineError& error) {
        return "ERROR: " + error.description();
    } catch (const std::exception& error) {
        return std::string("ERROR: ") + error.what();
    }
}

bool IsRecordsetClosed(const ado::Recordset& recordset) { return recordset.state() == ado::adStateClosed; }

void RaiseIfClosed(std::shared_ptr<ado::Recordset>& recordset, const std::string& description) {
    if (recordset && !IsRecordsetClosed(*recordset)) return;
    // The parameter is the caller's own pointer: it is emptied before the raise, so whoever
    // handles the error finds null and not a closed recordset.
    recordset.reset();
    RaiseProgramError(1, description);
}

void RewindRecordset(ado::Recordset& recordset) {
    // Both flags are true together only when there are no rows, and moveFirst would raise then.
    if (recordset.bof() && recordset.eof()) return;
    if (!recordset.bof()) recordset.moveFirst();
}

}  // namespace tarnwick
