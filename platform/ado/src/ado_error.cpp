/*
 * Turns an error number into an EngineError whose message is the number's standard text, with the
 * caller's detail after it when there is one. Both raise functions build the message through
 * describe, which takes the fixed part from standardDescription; they differ only in the source
 * that the error carries.
 */
#include "ado/ado_error.h"

namespace ado {

std::string standardDescription(std::int32_t number) {
    switch (number) {
    case error::adErrInvalidArgument:
        return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.";
    case error::adErrOpeningFile: return "File could not be opened.";
    case error::adErrNoCurrentRecord:
        return "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
               "current record.";
    case error::adErrIllegalOperation: return "Operation is not allowed in this context.";
    case error::adErrFeatureNotAvailable: return "Object or provider is not capable of performing requested operation.";
    case error::adErrItemNotFound:
        return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case error::adErrDataConversion: return "Application uses a value of the wrong type for the current operation.";
    case error::adErrObjectClosed: return "Operation is not allowed when the object is closed.";
    case error::adErrObjectOpen: return "Operation is not allowed when the object is open.";
    case error::adErrOperationCancelled: return "Operation has been cancelled by the user.";
    case error::fileAlreadyExists: return "File already exists.";
    case error::multipleStepErrors: return "Multiple-step operation generated errors. Check each status value.";
    case error::invalidPersistedFile: return "Recordset cannot be created. Source XML is incomplete or invalid.";
    // A number without a text of its own is still raised unchanged; only its description is this
    // general one.
    default: return "Unexpected error.";
    }
}

namespace {

// An empty detail adds nothing, not even the space: adErrObjectClosed with "Orders" gives
// "Operation is not allowed when the object is closed. Orders", without it the sentence alone.
std::string describe(std::int32_t number, const std::string& detail) {
    std::string text = standardDescription(number);
    return detail.empty() ? text : text + " " + detail;
}

}  // namespace

void raiseRecordsetError(std::int32_t number, const std::string& detail) {
    throw automation::EngineError(number, kRecordsetSource, describe(number, detail));
}

// Never returns, like raiseRecordsetError, so callers can use it to end a branch.
void raiseFieldError(std::int32_t number, const std::string& detail) {
    throw automation::EngineError(number, kFieldSource, describe(number, detail));
}

}  // namespace ado
