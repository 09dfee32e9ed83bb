#pragma once
// The errors that the recordset raises: automation::EngineError with ADO's numbers and texts,
// source "ADODB.Recordset" or "ADODB.Field".

#include "automation/engine_error.h"

#include <cstdint>
#include <string>

namespace ado {

namespace error {
// ADO's run-time errors as Automation numbers (0x800A0000 + the ADO error code).
inline constexpr std::int32_t adErrInvalidArgument = static_cast<std::int32_t>(0x800A0BB9u);      // 3001
inline constexpr std::int32_t adErrOpeningFile = static_cast<std::int32_t>(0x800A0BBAu);          // 3002
inline constexpr std::int32_t adErrNoCurrentRecord = static_cast<std::int32_t>(0x800A0BCDu);      // 3021
inline constexpr std::int32_t adErrIllegalOperation = static_cast<std::int32_t>(0x800A0C93u);     // 3219
inline constexpr std::int32_t adErrFeatureNotAvailable = static_cast<std::int32_t>(0x800A0CB3u);  // 3251
inline constexpr std::int32_t adErrItemNotFound = static_cast<std::int32_t>(0x800A0CC1u);         // 3265
inline constexpr std::int32_t adErrDataConversion = static_cast<std::int32_t>(0x800A0D5Du);       // 3421
inline constexpr std::int32_t adErrObjectClosed = static_cast<std::int32_t>(0x800A0E78u);         // 3704
inline constexpr std::int32_t adErrObjectOpen = static_cast<std::int32_t>(0x800A0E79u);           // 3705
inline constexpr std::int32_t adErrOperationCancelled = static_cast<std::int32_t>(0x800A0E80u);   // 3712
// The provider's "Multiple-step operation generated errors": a value the field cannot hold.
inline constexpr std::int32_t multipleStepErrors = static_cast<std::int32_t>(0x80040E21u);
// Save refuses to replace an existing file (the storage error "file already exists").
inline constexpr std::int32_t fileAlreadyExists = static_cast<std::int32_t>(0x80030050u);
// A persisted file that cannot be read as a recordset.
inline constexpr std::int32_t invalidPersistedFile = static_cast<std::int32_t>(0x80004005u);
}  // namespace error

inline constexpr const char* kRecordsetSource = "ADODB.Recordset";
inline constexpr const char* kFieldSource = "ADODB.Field";

[[noreturn]] void raiseRecordsetError(std::int32_t number, const std::string& detail = {});
[[noreturn]] void raiseFieldError(std::int32_t number, const std::string& detail = {});

// ADO's description of one of the numbers above.
std::string standardDescription(std::int32_t number);

}  // namespace ado
