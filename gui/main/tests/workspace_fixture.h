#pragma once
// The main window's alias and workspace tests: the program started on a fresh folder (the
// log-on cancelled, so no workspace is loaded) with test database windows made through the
// factory seam, and helpers that drive the alias dialogs as the user does.

#include "main_window_fixture.h"
#include "test_database_window.h"

#include "main/dlg_add_alias.h"

#include "private_odbc_ini.h"
#include "test_services.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::testing {

class WorkspaceTest : public MainWindowTest {
protected:
    void SetUp() override;

    // Starts the program with the test windows, the log-on cancelled.
    void startEmpty();
    // Add Alias with the dialog filled by fill and answered with OK. A refused alias brings the
    // dialog back: each later showing goes to the next of shownAgain, which answers it itself; a
    // showing beyond them fails the test and is cancelled.
    void addAlias(const std::function<void(DlgAddAlias&)>& fill,
                  const std::vector<std::function<void(DlgAddAlias&)>>& shownAgain = {});
    void addFileAlias(const std::string& name, const std::string& file);
    // Remove Alias with the name typed into the dialog.
    void removeAlias(const std::string& typed);
    void loadWorkspace(const std::string& file);

    // The entries of the alias box, and the aliases that the engine holds.
    std::vector<std::string> listed() const;
    std::vector<std::string> registered() const;
    std::vector<std::string> windowCaptions() const;
    bool menuEnabled(const char* name) const;

    // A copy of the example database under the name, in the program folder.
    std::string sqliteCopy(const std::string& name) const;
    // A workspace file of these aliases (name, database, data source, user, password), written
    // by the engine, which holds none of them afterwards.
    std::string writeWorkspace(const std::string& file, const std::vector<std::vector<std::string>>& aliases);
    // The user's odbc.ini of this test process, with a PostgreSQL data source on a closed port.
    void usePrivateOdbcIni(const std::string& extraSections = {});

    std::shared_ptr<TestWindowLog> windows = std::make_shared<TestWindowLog>();
    UserOdbcIni odbcIni;
};

inline constexpr const char* kClosedDsn = "closed_pg";

}  // namespace tarnwick::testing
