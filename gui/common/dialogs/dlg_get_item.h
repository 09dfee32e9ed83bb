#pragma once
// A picker that lets the user choose one existing name from the list that the caller's
// listing statement gives. Init fills the list and gives False (after "No " + the caption's
// object) when it is empty; the caller then unloads the dialog unshown, else shows it modally
// and reads ok and SelectedItem. Each instance registers in OpenForms under its running number
// ("1DlgGetItem").

#include "common/dialogs/picker_form.h"

#include <string>

class QComboBox;

namespace tarnwick {

class DlgGetItem : public PickerForm {
public:
    DlgGetItem(ProgramContext& context, QWidget* parent);

    bool Init(const std::string& cap, const std::string& objNam, const std::string& sel);

    QComboBox& ObjectCmb() const { return *ObjectCmb_; }

    std::string SelectedItem;  // the combo box's text as it stands
    std::string SelectQuery;

    void accept() override;
    void reject() override;

private:
    QComboBox* ObjectCmb_;
};

}  // namespace tarnwick
