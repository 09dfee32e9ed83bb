/*
 * Builds and takes down a whole program around each test: folders and environment first, then the
 * context, then the frame with its main window. start arms an answer for the log-on dialog and
 * runs Load; startAs, startCancelled and restart go through it. Taking down runs the other way
 * round, because the frame works on the context and the context on the user interface.
 */
#include "main_window_fixture.h"

#include "common/store/user_store.h"
#include "common/testing/when_shown.h"

#include "test_services.h"

#include "zelk/user_interface.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace tarnwick::testing {

void MainWindowTest::SetUp() {
    // The working folder belongs to the whole process, so TearDown sets it back before it deletes
    // root.
    startFolder_ = std::filesystem::current_path().string();
    root = makeTempFolder("main-window");
    home = root + "/home";
    runtime = root + "/runtime";
    ::mkdir(runtime.c_str(), 0700);
    // The variables must be set before openFrame, so that the context and the start-up find the
    // test's folders.
    homeSetting.emplace("TARNWICK_HOME", home);
    runtimeSetting.emplace("XDG_RUNTIME_DIR", runtime);
    // settings of the test's own: the frame's place and the last alias start afresh
    configSetting.emplace("XDG_CONFIG_HOME", root + "/config");
    ui = std::make_shared<ScriptedUserInterface>();
    files = std::make_shared<ScriptedFileChooser>();
    zelk::SetUserInterface(ui);
    openFrame();
}

void MainWindowTest::openFrame(ProgramEntries entries) {
    context = std::make_unique<ProgramContext>(ui);
    // the engine's boxes go the program's way, as in the program
    zelk::SetUserInterface(context->sharedUserInterface());
    context->fileDialog().setChooser(files);
    frame = new MDIForm1(*context);
    main = &context->defaultInstance<FormMain>();
    main->setEntries(std::move(entries));
    frame->show();
}

void MainWindowTest::TearDown() {
    closeFrame();
    context.reset();
    zelk::SetUserInterface(nullptr);
    // Checked after the shut-down, so messages shown while closing count as well.
    ui->verify();
    std::filesystem::current_path(startFolder_);
    runtimeSetting.reset();
    homeSetting.reset();
    configSetting.reset();
    std::error_code ignored;
    // A test may have taken rights away from home; without them remove_all could not empty it.
    std::filesystem::permissions(home, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root, ignored);
}

bool MainWindowTest::start(const std::function<void(ZelkLogonDlg&)>& answer) {
    // Armed before Load, because the dialog shows while Load is still running.
    WhenShown logOn("ZelkLogonDlg", [&](QWidget& dialog) { answer(static_cast<ZelkLogonDlg&>(dialog)); });
    const bool started = main->Load();
    // A start-up that fails before the log-on returns false and is no error here.
    EXPECT_TRUE(logOn.fired() || !started) << "the log-on dialog did not show";
    return started;
}

bool MainWindowTest::startCancelled() {
    return start([](ZelkLogonDlg& dialog) { clickButton(dialog, "CancelButton"); });
}

bool MainWindowTest::startAs(const std::string& user, const std::string& password) {
    return start([&](ZelkLogonDlg& dialog) {
        typeInto(dialog.UserTxt(), QString::fromStdString(user));
        typeInto(dialog.PasswordTxt(), QString::fromStdString(password));
        dialog.WksTxt().clear();
        clickButton(dialog, "OKButton");
    });
}

void MainWindowTest::closeFrame() {
    if (frame) frame->close();
    // No event loop runs in a test, so deletions asked for with deleteLater are carried out here.
    // If the frame is gone afterwards, the QPointer is null and the delete does nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete frame.data();
}

bool MainWindowTest::restart(const std::function<void(ZelkLogonDlg&)>& answer) {
    closeFrame();
    // Without this, openFrame would make the new context while the old one still exists.
    context.reset();
    openFrame();
    return start(answer);
}

std::int32_t MainWindowTest::registerUser(const std::string& name, const std::string& password) {
    std::string errorText;
    EXPECT_TRUE(AddUser(name, password, context->appDbConnection(), errorText)) << errorText;
    return CheckUserLogin(name, password, context->appDbConnection(), errorText);
}

void typeInto(QWidget& box, const QString& text) {
    // Only a line edit is emptied; in another widget the keys add to what is there.
    if (auto* line = qobject_cast<QLineEdit*>(&box)) line->clear();
    QTest::keyClicks(&box, text);
}

}  // namespace tarnwick::testing
