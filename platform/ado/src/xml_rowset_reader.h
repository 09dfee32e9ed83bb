#pragma once
// Reads a persisted XML rowset file into rows: the schema's fields in their order, plain rows,
// and the pending changes that Save writes (rs:insert, rs:update with rs:original, rs:delete).
// A file may hold several documents one after the other (a record file kept open across two
// transfers): their rows are read in turn when their fields agree.

#include <string>

namespace ado {

struct RowStore;

// Fills the store's fields and rows. Raises an EngineError naming the file for a file that is
// missing, not XML, incomplete, or declares a type the format does not have. The values of
// plain rows are read when they are first used, so that opening a large file costs little more
// than parsing it; a value that is not of its field's type raises then, naming file and row.
void readXmlRowset(const std::string& path, RowStore& store);

}  // namespace ado
