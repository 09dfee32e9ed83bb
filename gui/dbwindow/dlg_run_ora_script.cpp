/*
 * Collects a script file and login values and starts SQL*Plus with them. Init only stores the
 * values; exec copies them into the boxes and looks for the program, so Init belongs before exec.
 * OK checks the boxes, starts the program and closes the dialog only if the start did not throw,
 * leaving the command line in cmd.
 */
#include "dbwindow/dlg_run_ora_script.h"

#include "dbwindow/sql_plus.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

constexpr const char* kNoSqlPlus = "Sorry, cannot find SQLPlus";

// A box holding nothing but blanks comes out empty and so counts as missing.
std::string trimmed(const QLineEdit& box) { return box.text().trimmed().toStdString(); }

}  // namespace

DlgRunOraScript::DlgRunOraScript(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgRunOraScript") {
    setWindowTitle("Run Script");
    auto* layout = new QGridLayout(this);
    TextFile_ = &addRow(0, "Label4", "SQL File", "TextFile");
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("Command1");
    browse->setToolTip("browse file");
    layout->addWidget(browse, 0, 2);
    connect(browse, &QPushButton::clicked, this,
            [this] { browseInto(*TextFile_, "(*.sql)|*.sql", FileRequest::Mode::Open); });
    TextUser_ = &addRow(1, "Label1", "User", "TextUser");
    TextPassword_ = &addRow(2, "Label2", "Password", "TextPassword");
    TextPassword_->setEchoMode(QLineEdit::Password);
    TextServer_ = &addRow(3, "Label3", "Server", "TextServer");
    addOkCancel(*layout, 4, "OKButton", "CancelButton");
    // The button is created by addOkCancel, so this lookup has to stay after that call.
    findChild<QPushButton*>("OKButton")->setToolTip("launch SQLPlus to run script");
    fixBorder();
}

QLineEdit& DlgRunOraScript::addRow(int row, const char* labelName, const char* caption, const char* boxName) {
    // The cast relies on the constructor having installed a QGridLayout on the dialog before its
    // first addRow call.
    auto* layout = static_cast<QGridLayout*>(this->layout());
    auto* label = new QLabel(caption, this);
    label->setObjectName(labelName);
    auto* box = new QLineEdit(this);
    box->setObjectName(boxName);
    label->setBuddy(box);
    layout->addWidget(label, row, 0);
    layout->addWidget(box, row, 1);
    return *box;
}

void DlgRunOraScript::Init(const std::string& in_user, const std::string& in_pwd, const std::string& in_server) {
    user_ = in_user;
    password_ = in_pwd;
    server_ = in_server;
}

int DlgRunOraScript::exec() {
    // The boxes are set anew at each exec, so edits from an earlier showing are lost, while the
    // file name stays.
    TextUser_->setText(QString::fromStdString(user_));
    TextPassword_->setText(QString::fromStdString(password_));
    TextServer_->setText(QString::fromStdString(server_));
    sqlplus_ = FindSqlPlus();
    if (sqlplus_.empty()) {
        context().userInterface().message(kNoSqlPlus);
        return Rejected;
    }
    return DialogForm::exec();
}

std::string DlgRunOraScript::missingFields() const {
    std::string message;
    const std::pair<const QLineEdit*, const char*> fields[] = {
        {TextUser_, "empty user name"},
        {TextPassword_, "empty password"},
        {TextServer_, "empty server"},
        {TextFile_, "empty file name"},
    };
    // Messages follow the order of the table: with only user and server filled, the result is
    // "empty password" and "empty file name", each on its own line.
    for (const auto& [box, text] : fields)
        if (trimmed(*box).empty()) message += std::string(text) + "\r\n";
    return message;
}

void DlgRunOraScript::accept() {
    if (const std::string missing = missingFields(); !missing.empty()) {
        context().userInterface().message(missing);
        // The dialog stays open with its contents, so the user can fill in what is missing and
        // press OK again.
        return;
    }
    const SqlPlusRun run{sqlplus_, trimmed(*TextUser_), trimmed(*TextPassword_), trimmed(*TextServer_),
                         trimmed(*TextFile_)};
    try {
        // If the start throws, cmd keeps its former value and the dialog stays open after the
        // message.
        cmd = StartSqlPlus(context().watchedPrograms(), run, context().programTempDir());
    } catch (const std::exception& error) {
        context().userInterface().message(ErrorDescription(error));
        return;
    }
    DialogForm::accept();
}

}  // namespace tarnwick
