#pragma once
// "Add User": registers a user in the application database's user table. While the program's
// user is not registered, the new user becomes the program's user. The dialog is loaded at its
// first showing (a default instance) and stays loaded, hidden, until the program ends, keeping
// its texts for the next showing.

#include "common/framework/dialog_form.h"

#include <string>

class QLineEdit;

namespace tarnwick {

class DlgAddUser : public DialogForm {
public:
    DlgAddUser(ProgramContext& context, QWidget* parent);

    // The notice a job editor gives a user with no registration: Yes shows this dialog modally.
    static void OfferRegistration(ProgramContext& context, QWidget* parent);

    QLineEdit& UserTxt() const { return *UserTxt_; }
    QLineEdit& KeyTxt() const { return *KeyTxt_; }

    // OK: the checks, then the user added; the dialog hides after the addition or its failure.
    void accept() override;

private:
    // The first refusal of the name and password, or "".
    static std::string CheckEntries(const std::string& name, const std::string& password);
    bool NameIsTaken(const std::string& name);
    bool AddTheUser(const std::string& name, const std::string& password);

    QLineEdit* UserTxt_;
    QLineEdit* KeyTxt_;
};

}  // namespace tarnwick
