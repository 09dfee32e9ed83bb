/*
 * Asks for a name and password, checks them and adds the user to the application database. OK goes
 * through three stages: the length checks, the search for the same name, and the addition. A
 * refusal or an error in the first two keeps the dialog open, whereas the third ends it whatever
 * its outcome. When the program has no user id yet, a successful addition also passes the new name
 * and password to the loaded main window.
 */
#include "main/dlg_add_user.h"

#include "main/form_main.h"

#include "common/framework/program_context.h"
#include "common/store/app_db_statements.h"
#include "common/store/user_store.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tarnwick {
namespace {

// The limits are inclusive: names of 3 to 50 characters and passwords of 5 to 50 are accepted.
constexpr std::size_t kShortestName = 3;
constexpr std::size_t kShortestPassword = 5;
constexpr std::size_t kLongestEntry = 50;

}  // namespace

void DlgAddUser::OfferRegistration(ProgramContext& context, QWidget* parent) {
    const ui::Answer answer = context.userInterface().question(
        "As a user with no Zelk database registration, you can define a \r\n"
        "temperary job and execute it, but you can neither save your job \r\n"
        "nor submit your job for later execusion. It is recommended that \r\n"
        "you should do Zelk database registration now.",
        "", ui::Buttons::YesNo, ui::Icon::None);
    // This dialog is a temporary: it runs modally and is destroyed when exec returns, with the
    // texts typed into it.
    if (answer == ui::Answer::Yes) DlgAddUser(context, parent).exec();
}

DlgAddUser::DlgAddUser(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgAddUser") {
    setWindowTitle("Add User");
    UserTxt_ = new QLineEdit(this);
    UserTxt_->setObjectName("UserTxt");
    KeyTxt_ = new QLineEdit(this);
    KeyTxt_->setObjectName("KeyTxt");
    KeyTxt_->setEchoMode(QLineEdit::Password);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("User Name", this), 0, 0);
    layout->addWidget(UserTxt_, 0, 1);
    layout->addWidget(new QLabel("Password", this), 1, 0);
    layout->addWidget(KeyTxt_, 1, 1);
    addOkCancel(*layout, 2, "OKButton", "CancelButton");
    fixBorder();

    // The main window's user name is offered only while the program has no user id; without a
    // loaded main window the box stays empty.
    if (context.userId().empty())
        if (const FormMain* main = context.loadedInstance<FormMain>())
            UserTxt_->setText(QString::fromStdString(main->UserName));
}

std::string DlgAddUser::CheckEntries(const std::string& name, const std::string& password) {
    // lengths count characters, as the table's limit does
    if (name.empty()) return "Empty Name";
    // Emptiness is tested before length, so that an empty entry gets its own message and not "too
    // short". The name "Al" has 2 characters and is refused as too short.
    if (password.empty()) return "Empty key";
    if (automation::Len(name) < kShortestName) return "Name too short";
    if (automation::Len(name) > kLongestEntry) return "Name too long";
    if (automation::Len(password) < kShortestPassword) return "key too short";
    if (automation::Len(password) > kLongestEntry) return "key too long";
    return "";
}

void DlgAddUser::accept() {
    const std::string name = automation::Trim(UserTxt_->text().toStdString());
    // Blanks at the ends are removed before the checks and before storing, so "  abcde " is
    // counted and saved as the 5 characters "abcde".
    const std::string password = automation::Trim(KeyTxt_->text().toStdString());
    if (const std::string refusal = CheckEntries(name, password); !refusal.empty()) {
        context().userInterface().message(refusal);
        return;
    }
    try {
        if (NameIsTaken(name)) {
            context().userInterface().message("Existing user name in database.");
            return;
        }
    } catch (const std::exception&) {
        return;  // no count, no application database: the dialog stays, without a message
    }
    AddTheUser(name, password);
    DialogForm::accept();
}

bool DlgAddUser::NameIsTaken(const std::string& name) {
    // The name is bound to the placeholder instead of being written into the statement, so a quote
    // in it cannot change the SQL. Exceptions from the query pass to accept, which handles them.
    const automation::Variant count = ReadAppDbValue(
        *AppDatabaseOf(context(), this), "SELECT COUNT(*) FROM [zelk_default_dbalias].USER WHERE USER_NAME = ?",
        {automation::Variant(name)});
    return count.toDouble() > 0;
}

bool DlgAddUser::AddTheUser(const std::string& name, const std::string& password) {
    std::string errorText;
    bool added = false;
    try {
        const auto& connection = context().appDbConnection();
        // The addition can fail in two ways: AddUser returns false and may fill errorText, or
        // something throws and the handler fills it. Either way added stays false, and both end in
        // the one message below.
        added = context().engineCall().run(this, "Adding the user",
                                           [&] { return AddUser(name, password, connection, errorText); });
    } catch (const std::exception&) {
        errorText = zelk::CurrentErrorDescription();
    }
    if (!added) {
        // Without a known reason the message reads "Add user failed."; otherwise the reason
        // follows "due to".
        const std::string reason = errorText.empty() ? std::string(".") : " due to " + errorText;
        context().userInterface().message("Add user failed" + reason);
        return false;
    }
    // A program that already has a user id keeps its user, so adding a colleague does not switch
    // to that account. SetUserID takes no arguments, which is why the name and password are placed
    // in the main window before it is called.
    if (context().userId().empty()) {
        if (FormMain* main = context().loadedInstance<FormMain>()) {
            main->UserName = name;
            main->UserCode = password;
            main->SetUserID();
        }
    }
    return true;
}

}  // namespace tarnwick
