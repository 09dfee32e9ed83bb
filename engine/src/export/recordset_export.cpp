#include "export/recordset_export.h"

#include "facade/not_built_yet.h"

namespace zelk {

bool RecordsetExport::SaveRecordsetToFile(std::shared_ptr<ado::Recordset>&, const std::string&, const std::string&) {
    RaiseNotBuiltYet("SaveRecordsetToFile");
}

bool RecordsetExport::SaveRecordsetToTable(std::shared_ptr<ado::Recordset>&, const std::string&, std::string&) {
    RaiseNotBuiltYet("SaveRecordsetToTable");
}

}  // namespace zelk
