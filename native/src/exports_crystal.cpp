// Exports of the Crystal report binding.

#include <cstdint>

#include "crystal_binding.h"
#include "vumo/vumo.h"

using namespace vumo;

extern "C" {

int32_t CreateCrystalRptFromRst(void* recordset, const char* reportFile, const char* fieldFile, int32_t overwrite,
                                int32_t designer) {
    try {
        return static_cast<int32_t>(crystalBinding().createReport(recordset, reportFile, fieldFile, overwrite, designer));
    } catch (...) {
        return static_cast<int32_t>(CrystalResult::EntryFailed);
    }
}

int32_t CrystalAutoReportReady() {
    try {
        return crystalBinding().available() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
