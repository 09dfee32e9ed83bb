/*
 * Builds the exception that carries a run-time error's number, source and description, and raises
 * it by number. Raising by number alone looks up VB's text and passes it on to the form that takes
 * a description, which throws.
 */
#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

#include <utility>

namespace automation {

// The base class is initialised first and copies the description for what(); only then may the
// text be moved into the member.
EngineError::EngineError(std::int32_t number, std::string source, std::string description)
    : std::runtime_error(description),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

// Makes a new error with the same number and source, so that what() gives the new text too; this
// one stays unchanged.
EngineError EngineError::withDescription(std::string description) const {
    return EngineError(number_, source_, std::move(description));
}

std::string runtimeErrorText(std::int32_t number) {
    using namespace vb_error;
    switch (number) {
    case kInvalidProcedureCall: return "Invalid procedure call or argument";
    case kOverflow: return "Overflow";
    case kOutOfMemory: return "Out of memory";
    case kSubscriptOutOfRange: return "Subscript out of range";
    case kTypeMismatch: return "Type mismatch";
    case kBadFileNameOrNumber: return "Bad file name or number";
    case kFileNotFound: return "File not found";
    case kBadFileMode: return "Bad file mode";
    case kDiskFull: return "Disk full";
    case kPermissionDenied: return "Permission denied";
    case kDiskNotReady: return "Disk not ready";
    case kPathFileAccessError: return "Path/File access error";
    case kPathNotFound: return "Path not found";
    case kInvalidUseOfNull: return "Invalid use of Null";
    case kDuplicateKey: return "This key is already associated with an element of this collection";
    default: return {};
    }
}

void raiseRuntimeError(std::int32_t number, const std::string& description) {
    throw EngineError(number, kRuntimeSource, description);
}

// A number without a text in the table is still raised, with an empty description.
void raiseRuntimeError(std::int32_t number) { raiseRuntimeError(number, runtimeErrorText(number)); }

}  // namespace automation
