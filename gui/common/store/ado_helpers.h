#pragma once
// Closing and testing the data-access objects that windows hold.

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/field.h"
#include "ado/recordset.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick {

// Closes the recordset or connection unless it is closed, then drops the reference. Nothing
// for a null reference. Never raises: after a failure the reference stays as it was.
void CloseAdoObject(std::shared_ptr<ado::Recordset>& recordset) noexcept;
void CloseAdoObject(std::shared_ptr<ado::Connection>& connection) noexcept;

// A text command on the connection, for a statement whose values are bound as parameters.
// No connection raises error 91.
std::shared_ptr<ado::Command> TextCommand(const std::shared_ptr<ado::Connection>& connection, const std::string& text);

// "NULL" for a Null value, else the value as text; "ERROR: " and the description when the
// value cannot be read or converted.
std::string FieldText(const ado::Field& field);

bool IsRecordsetClosed(const ado::Recordset& recordset);

// The ADO type constant's name without "ad" ("LongVarChar" for 201); "" for an unknown code.
std::string AdoTypeName(std::int32_t code);

// When the recordset is closed (or missing): drops the reference and raises 0x80040101 with
// source "ZELK" and the description.
void RaiseIfClosed(std::shared_ptr<ado::Recordset>& recordset, const std::string& description);

// Moves to the first row unless the recordset is empty or already at its beginning.
void RewindRecordset(ado::Recordset& recordset);

}  // namespace tarnwick
