#pragma once
// A test of the program's start-up: a program folder (TARNWICK_HOME) and a runtime folder
// (XDG_RUNTIME_DIR) of the test's own, a real engine made by the start-up, the frame with the
// main window as the program makes them, the scripted user interface and file dialog. The
// log-on dialog is answered by the test; TearDown closes the frame, which runs the shut-down.

#include "main/form_main.h"
#include "main/mdi_form1.h"
#include "main/zelk_logon_dlg.h"

#include "common/framework/program_context.h"
#include "common/testing/recording_program.h"
#include "common/testing/scripted_file_chooser.h"
#include "core/testing/scripted_user_interface.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick::testing {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new frame with its main window, as the program starts them.
    void openFrame(ProgramEntries entries = {});
    // Runs the start-up; answer sees the log-on dialog once it shows and must press OK or
    // Cancel. Load's result.
    bool start(const std::function<void(ZelkLogonDlg&)>& answer);
    bool startCancelled();
    bool startAs(const std::string& user, const std::string& password);
    // Closes the frame (the shut-down runs) and lets the deletions happen.
    void closeFrame();
    // Closes the frame and starts the program anew on the same folders.
    bool restart(const std::function<void(ZelkLogonDlg&)>& answer);

    std::string tempFolder() const { return runtime + "/Tarnwick"; }
    // Registers a user directly in the application database; its USER_ID.
    std::int32_t registerUser(const std::string& name, const std::string& password);

    std::string root;
    std::string home;
    std::string runtime;
    std::optional<ScopedEnvironment> homeSetting;
    std::optional<ScopedEnvironment> runtimeSetting;
    std::optional<ScopedEnvironment> configSetting;
    std::shared_ptr<ScriptedUserInterface> ui;
    std::shared_ptr<ScriptedFileChooser> files;
    std::unique_ptr<ProgramContext> context;
    QPointer<MDIForm1> frame;
    QPointer<FormMain> main;

private:
    std::string startFolder_;
};

// Types the text into the box as the user would (after emptying it).
void typeInto(QWidget& box, const QString& text);

}  // namespace tarnwick::testing
