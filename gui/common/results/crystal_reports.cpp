/*
 * Answers a report request with a null pointer after StartCrystalEngine, which sets its flag
 * before showing the message, so a request made meanwhile stays silent.
 */
#include "common/results/crystal_reports.h"

namespace tarnwick {

void CrystalReports::StartCrystalEngine() {
    if (CrystalStartFailed) return;
    CrystalStartFailed = true;
    userInterface_.message(kCrystalUnavailable);
}

std::shared_ptr<CrystalReport> CrystalReports::OpenReportWithRecordset(const std::shared_ptr<ado::Recordset>&,
                                                                       const std::string&) {
    StartCrystalEngine();
    return nullptr;
}

void CrystalReports::PreviewReport(const std::shared_ptr<CrystalReport>&) {}

}  // namespace tarnwick
