#pragma once
// A picker that asks for a new name and refuses one already in use. The caller gives the
// caption, the label and the counting statement's prefix, which ends where the name goes
// ("SELECT COUNT(*) FROM [zelk_default_dbalias].QUERY WHERE USER_ID=1 AND QUERY_NAME ="); the
// name is bound there as a parameter. The caller shows it modally and reads ok and objName.
// Each instance registers in OpenForms under its running number ("1DlgGetObjName").

#include "common/dialogs/picker_form.h"

#include <string>

class QLineEdit;

namespace tarnwick {

class DlgGetObjName : public PickerForm {
public:
    DlgGetObjName(ProgramContext& context, QWidget* parent);

    bool Init(const std::string& cap, const std::string& objNam, const std::string& sel);

    QLineEdit& NameTxt() const { return *NameTxt_; }

    std::string objName;  // the name as accepted, trimmed

    // OK: a name that is not blank and not in use; otherwise the dialog says why and stays.
    void accept() override;

private:
    QLineEdit* NameTxt_;
    std::string countPrefix_;
};

}  // namespace tarnwick
