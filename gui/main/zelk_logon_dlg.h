#pragma once
// "Welcome to Tarnwick": the log-on dialog of the start-up. The user gives a user name, a
// password and the workspace file to open; "Save LogOn Info" keeps the user name and the
// workspace file (never the password) in the saved log-on file of the program folder, from
// which the dialog fills its boxes when it loads. The dialog has no close box and is shown
// modeless: OK and Cancel set ok, show the waiting message and report the answer; the dialog
// stays on screen until the start-up unloads it.

#include "common/framework/dialog_form.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;

namespace tarnwick {

// The workspace file that the log-on proposes at first: the example workspace of the program
// folder.
inline constexpr const char* kWorkspaceStartName = "TestZelk.zelk";

class ZelkLogonDlg : public DialogForm {
    Q_OBJECT

public:
    ZelkLogonDlg(ProgramContext& context, QWidget* parent);

    QLineEdit& UserTxt() const { return *UserTxt_; }
    QLineEdit& PasswordTxt() const { return *PasswordTxt_; }
    QLineEdit& WksTxt() const { return *WksTxt_; }
    QLineEdit& ZelkTxt() const { return *ZelkTxt_; }

    // Only the dialog's buttons end it: Esc does nothing.
    void accept() override {}
    void reject() override {}

signals:
    // OK or Cancel was pressed; ok tells which.
    void answered();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadSavedEntries();
    void saveEntries();
    void answer(bool accepted);
    void showWaitingMessage();

    QLineEdit* UserTxt_;
    QLineEdit* PasswordTxt_;
    QLineEdit* WksTxt_;
    QLineEdit* ZelkTxt_;
    QPushButton* LoadMsgCmd_;
    QPlainTextEdit* LoadMsgTxt_;
};

}  // namespace tarnwick
