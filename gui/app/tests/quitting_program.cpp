// The program as its user runs it, in a process of its own, up to the end of its application
// object: the log-on cancelled, a log opened in the user's editor from the Compare Data window's
// View Log, and the program quit by closing its frame while the editor is open. Questions take
// the answer No, messages are printed. It prints "ended" once the program and its application
// object are gone; a step that fails, or a wait that outlasts its deadline, is printed on the
// output before "ended" and the exit code is 1.
//
// quitting_program LOG EDITOR_STARTED: LOG is the log to view; the frame is closed once the
// file EDITOR_STARTED exists (the editor writes it as it starts).

#include "app/program.h"

#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "ui/headless_user_interface.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// A user who declines every offer (registration, above all) and reads every message.
class DecliningUser : public ui::HeadlessUserInterface {
public:
    void message(const std::string& text, const std::string& title, ui::Icon icon) override {
        std::cerr << "message: " << text << std::endl;
        HeadlessUserInterface::message(text, title, icon);
    }
    ui::Answer question(const std::string& text, const std::string& title, ui::Buttons buttons, ui::Icon icon,
                        int defaultButton) override {
        HeadlessUserInterface::question(text, title, buttons, icon, defaultButton);
        return ui::Answer::No;
    }
};

QWidget* topLevel(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name) return window;
    return nullptr;
}

// How long the user waits for what a step needs (the frame and its start, the editor) before
// giving up: far longer than a slow sanitized start takes.
constexpr std::chrono::seconds kWaitLimit{60};

// The steps of the user, each taken at a tick once the one before has been.
class UserSteps {
public:
    UserSteps(std::string log, std::string editorStarted)
        : log_(std::move(log)), editorStarted_(std::move(editorStarted)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start(10);
        waited_.start();
    }

    bool failed() const { return failed_; }

private:
    void step() {
        QWidget* frame = topLevel("MDIForm1");
        try {
            if (std::chrono::milliseconds(waited_.elapsed()) > kWaitLimit)
                throw std::runtime_error(std::string("waited too long for ") + awaited());
            if (frame) takeNextStep(*frame);
        } catch (const std::exception& error) {
            std::cout << "the user's steps failed: " << error.what() << std::endl;
            failed_ = true;
            timer_.stop();
            if (frame)
                frame->close();
            else
                QApplication::exit(1);
        }
    }

    const char* awaited() const { return viewed_ ? "the editor to start" : "the frame to show \"AutoRun Off\""; }

    void takeNextStep(QWidget& frame) {
        if (!viewed_) {
            const auto* panel = frame.findChild<QLabel*>("AutoRun");
            if (!panel || panel->text() != "AutoRun Off") return;
            findWidget<QAction>(findWidget<QWidget>(frame, "FormMain"), "mnuDataComp").trigger();
            QWidget& window = findWidget<QWidget>(frame, "DlgDataTrans");
            clickButton(window, "RunCmd");  // the first one shows the execution page
            findWidget<QLineEdit>(window, "LogFileTxt").setText(QString::fromStdString(log_));
            clickButton(window, "ViewLogCmd");
            viewed_ = true;
            waited_.restart();
            return;
        }
        if (!std::filesystem::exists(editorStarted_)) return;
        timer_.stop();
        frame.close();
    }

    std::string log_;
    std::string editorStarted_;
    QTimer timer_;
    QElapsedTimer waited_;
    bool viewed_ = false;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quitting_program LOG EDITOR_STARTED\n";
        return 2;
    }
    int exitCode = 1;
    {
        QApplication application(argc, argv);
        WhenShown logOn("ZelkLogonDlg", [](QWidget& dialog) { clickButton(dialog, "CancelButton"); });
        const UserSteps steps(argv[1], argv[2]);
        exitCode = RunTarnwick(std::make_shared<DecliningUser>());
        if (steps.failed()) exitCode = 1;
    }
    std::cout << "ended" << std::endl;
    return exitCode;
}
