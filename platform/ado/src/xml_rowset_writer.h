#pragma once
// Writes rows with their fields as a persisted XML rowset file, in the shape the native
// library writes its schema files; pending changes go into rs:insert, rs:update (with the
// original values in rs:original) and rs:delete.

#include "ado/field_info.h"

#include <string>
#include <vector>

namespace ado {

struct Row;

// Writes the document to a new file as its rows are read; raises fileAlreadyExists when the
// path exists, adErrFeatureNotAvailable for a field type the format lacks (no file is left).
void writeXmlRowset(const std::string& path, const std::vector<FieldInfo>& fields, const std::vector<const Row*>& rows);

}  // namespace ado
