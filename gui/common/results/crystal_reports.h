#pragma once
// Showing a result in a Crystal report. The Crystal Reports print engine does not exist on
// this system: the first attempt to start it tells the user so, once; later report requests
// give no report and say nothing.

#include "ui/user_interface.h"

#include <memory>
#include <string>

namespace ado {
class Recordset;
}

namespace tarnwick {

inline constexpr const char* kCrystalUnavailable = "Crystal Reports is not available on this system.";

// A report opened through the print engine; none is ever made here.
class CrystalReport;

class CrystalReports {
public:
    explicit CrystalReports(ui::UserInterface& userInterface) : userInterface_(userInterface) {}

    // Tries to start the print engine; the failure is shown and remembered in
    // CrystalStartFailed, and once it is, nothing more is tried or shown.
    void StartCrystalEngine();
    bool crystalStartFailed() const { return CrystalStartFailed; }

    // The report file opened with the recordset as its data; none when the print engine could
    // not be started. The recordset stays the caller's.
    std::shared_ptr<CrystalReport> OpenReportWithRecordset(const std::shared_ptr<ado::Recordset>& recordset,
                                                           const std::string& reportFile);
    // Previews the report; nothing for none.
    static void PreviewReport(const std::shared_ptr<CrystalReport>& report);

private:
    ui::UserInterface& userInterface_;
    bool CrystalStartFailed = false;
};

}  // namespace tarnwick
