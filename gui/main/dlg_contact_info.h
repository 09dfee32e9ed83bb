#pragma once
// "Contact Information": the maker's name, postal address, web address and e-mail address as
// the program's settings give them, "Visit Our Web" (disabled while no web site is set) and
// "Exit", the dialog's only way out: it has no close box and Esc does nothing.

#include "common/framework/dialog_form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tarnwick {

class DlgContactInfo : public DialogForm {
public:
    DlgContactInfo(ProgramContext& context, QWidget* owner);

    void reject() override;

private:
    void fillFromSettings();

    QLabel* Label3_;
    QPlainTextEdit* Text1_;
    QPushButton* cmdVisitWeb_;
};

}  // namespace tarnwick
