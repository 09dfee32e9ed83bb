#pragma once
// A picker that lets the user choose one existing name from the list that the caller's
// listing statement gives. Init fills the list and gives False (after "No " + the caption's
// object) when it is empty; the caller then unloads the dialog unshown, else shows it modally
// and reads ok and SelectedItem. Each instance registers in OpenForms under its running number
// ("1DlgGetItem").

#include "common/dialog_form.h"

#include <string>

class QComboBox;
class QLabel;

namespace tarnwick {

class DlgGetItem : public DialogForm {
public:
    DlgGetItem(ProgramContext& context, QWidget* parent);

    bool Init(const std::string& cap, const std::string& objNam, const std::string& sel);

    QLabel& ObjectLbl() const { return *ObjectLbl_; }
    QComboBox& ObjectCmb() const { return *ObjectCmb_; }

    bool ok = false;
    std::string SelectedItem;  // the combo box's text as it stands
    std::string SelectQuery;

    void accept() override;
    void reject() override;

private:
    QLabel* ObjectLbl_;
    QComboBox* ObjectCmb_;
};

}  // namespace tarnwick
