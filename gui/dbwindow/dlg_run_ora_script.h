#pragma once
// The Run Script dialog of an Oracle window: a script file, the user, password and server
// (filled from the alias), and OK, which starts SQL*Plus on the file in a terminal.

#include "common/framework/dialog_form.h"

#include <string>

class QLineEdit;

namespace tarnwick {

class DlgRunOraScript : public DialogForm {
public:
    DlgRunOraScript(ProgramContext& context, QWidget* parent);

    // The values the text boxes start with.
    void Init(const std::string& in_user, const std::string& in_pwd, const std::string& in_server);
    // Shown only when SQL*Plus is found; "Sorry, cannot find SQLPlus" otherwise.
    int exec() override;

    // The command line of the start, after OK.
    std::string cmd;

    QLineEdit& TextFile() const { return *TextFile_; }
    QLineEdit& TextUser() const { return *TextUser_; }
    QLineEdit& TextPassword() const { return *TextPassword_; }
    QLineEdit& TextServer() const { return *TextServer_; }

    void accept() override;

private:
    QLineEdit& addRow(int row, const char* labelName, const char* caption, const char* boxName);
    // The message naming each empty field, one a line; "" when all are filled.
    std::string missingFields() const;

    std::string user_;
    std::string password_;
    std::string server_;
    std::string sqlplus_;
    QLineEdit* TextFile_ = nullptr;
    QLineEdit* TextUser_ = nullptr;
    QLineEdit* TextPassword_ = nullptr;
    QLineEdit* TextServer_ = nullptr;
};

}  // namespace tarnwick
