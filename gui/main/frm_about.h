#pragma once
// The about box "About Tarnwick": the program's icon, name and version, the maker's notice, OK
// and "Contact Info...". Enter and Esc press "Contact Info..."; only OK (or the close box) ends
// the box, which is loaded for each showing and listed in OpenForms while loaded.

#include "common/framework/dialog_form.h"

class QKeyEvent;
class QLabel;
class QPushButton;

namespace tarnwick {

class frmAbout : public DialogForm {
public:
    frmAbout(ProgramContext& context, QWidget* owner);

    QLabel& lblVersion() const { return *lblVersion_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cmdContact_Click();

    QLabel* lblVersion_;
    QPushButton* cmdContact_;
};

// Shows a new about box modally over the owner and unloads it afterwards.
void ShowAboutBox(ProgramContext& context, QWidget* owner);

}  // namespace tarnwick
