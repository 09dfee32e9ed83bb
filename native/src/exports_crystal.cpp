// Exports of the Crystal report binding.

#include <cstdint>

#include "crystal_binding.h"
#include "export_guard.h"
#include "vumo/vumo.h"

using namespace vumo;

extern "C" {

// The binding's result goes back as a plain number; anything thrown on the way is reported as
// EntryFailed, so callers see one set of codes.
int32_t CreateCrystalRptFromRst(void* recordset, const char* reportFile, const char* fieldFile, int32_t overwrite,
                                int32_t designer) {
    return guardExportOr(static_cast<int32_t>(CrystalResult::EntryFailed), [&] {
        return static_cast<int32_t>(
            crystalBinding().createReport(recordset, reportFile, fieldFile, overwrite, designer));
    });
}

// A failure while the binding is looked up counts as not available.
int32_t CrystalAutoReportReady() {
    return guardExportOr(0, [] { return crystalBinding().available() ? 1 : 0; });
}

}  // extern "C"
