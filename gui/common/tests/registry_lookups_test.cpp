/*
 * Checks the lookups of program paths, play commands and the DAO engine class, and how the report
 * wrapper behaves without its print engine. The lookups by file type run inside a PrivateDesktop,
 * so the applications installed for the user do not affect them; messages go to a scripted user
 * interface.
 */
#include "core/registry/registry_lookups.h"

#include "common/results/crystal_reports.h"
#include "core/testing/scripted_user_interface.h"

#include "private_desktop.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::PrivateDesktop;
using tarnwick::testing::ScriptedUserInterface;

namespace {

TEST(RegistryLookupsTest, DesignerPathFromTheRegisteredValue) {
    struct Case {
        const char* registered;
        const char* path;
    };
    // A folder gets crw32.exe added, with a separator only if it lacks one: "/opt/crw" and
    // "/opt/crw/" give the same path. A value ending in .exe, in any case, is kept apart from its
    // outer blanks.
    for (const Case& c : {Case{"/opt/crw/", "/opt/crw/crw32.exe"}, Case{"/opt/crw", "/opt/crw/crw32.exe"},
                          Case{"/opt/crw/CRW32.exe ", "/opt/crw/CRW32.exe"}, Case{"C:\\Crw\\", "C:\\Crw\\crw32.exe"},
                          Case{" /opt/crw/designer.EXE", "/opt/crw/designer.EXE"}}) {
        SCOPED_TRACE(c.registered);
        EXPECT_EQ(CrystalDesignerPathFrom(c.registered), c.path);
    }
    EXPECT_EQ(GetCrystalDesignerPath(), "");  // the designer is not on this system
}

TEST(RegistryLookupsTest, ProgramsCommandsAndEngineClasses) {
    PrivateDesktop desktop;
    // Set through the desktop object so that the user's own VISUAL is put back afterwards.
    desktop.setEnv("VISUAL", "/usr/bin/my-editor");
    EXPECT_EQ(GetAppPath("Notepad.exe"), "/usr/bin/my-editor");
    EXPECT_EQ(GetAppPath("Wordpad.exe"), "/usr/bin/my-editor");
    EXPECT_EQ(GetAppPath("NoSuchProgram.exe"), "");

    const std::string openCommand = QStandardPaths::findExecutable("xdg-open").toStdString() + " \"%1\"";
    EXPECT_EQ(GetPlayCommand(".txt"), openCommand);  // no play command: the open command
    EXPECT_EQ(GetPlayCommand(".tar"), "");           // a file type without an application
    EXPECT_EQ(GetPlayCommand(".zzz"), "");           // no file type

    ScriptedUserInterface ui;
    EXPECT_EQ(ListDaoEngines(ui), std::vector<std::string>{"DAO.DBEngine"});
    ui.verify();
}

TEST(CrystalReportsTest, TheMissingPrintEngineIsReportedOnce) {
    ScriptedUserInterface ui;
    CrystalReports reports(ui);
    // One expectation covers the whole test: the later open and start calls must stay silent, as
    // the count of one at the end confirms.
    ui.expectMessage("Crystal Reports is not available on this system.");
    EXPECT_EQ(reports.OpenReportWithRecordset(nullptr, "sales.rpt"), nullptr);
    EXPECT_TRUE(reports.crystalStartFailed());
    ui.verify();

    EXPECT_EQ(reports.OpenReportWithRecordset(nullptr, "sales.rpt"), nullptr);
    reports.StartCrystalEngine();
    CrystalReports::PreviewReport(nullptr);
    EXPECT_TRUE(ui.asked().size() == 1);
}

}  // namespace
