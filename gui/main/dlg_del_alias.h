#pragma once
// "Remove DbAlias": the alias to remove, picked from the loaded ones or typed. The caller
// fills Combo1, shows the dialog modally and reads ok and Combo1's text; the dialog stays
// loaded between uses.

#include "common/framework/dialog_form.h"

class QComboBox;

namespace tarnwick {

class DlgDelAlias : public DialogForm {
public:
    DlgDelAlias(ProgramContext& context, QWidget* parent);

    QComboBox& Combo1() const { return *Combo1_; }

private:
    QComboBox* Combo1_;
};

}  // namespace tarnwick
