#include "routing/blob_statements.h"

#include "facade/not_built_yet.h"

namespace zelk {

std::shared_ptr<ado::Recordset> BlobStatements::SQLReadBlob(std::string&) { RaiseNotBuiltYet("SQLReadBlob"); }

std::int32_t BlobStatements::SQLWriteBlob(std::string&) { RaiseNotBuiltYet("SQLWriteBlob"); }

std::shared_ptr<automation::Collection> BlobStatements::SQLExecuteBlob(std::string&) {
    RaiseNotBuiltYet("SQLExecuteBlob");
}

bool BlobStatements::BlobToFile(std::string&, std::string&) { RaiseNotBuiltYet("BlobToFile"); }

bool BlobStatements::FileToBlob(std::string&, std::string&) { RaiseNotBuiltYet("FileToBlob"); }

}  // namespace zelk
