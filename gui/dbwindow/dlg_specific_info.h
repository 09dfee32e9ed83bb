#pragma once
// The chooser of an object group: the group's objects in Combo1 and, for a group chosen in two
// steps, the picked object's sub-objects in Combo2. One shared dialog: the command hands it a
// group before showing it and takes the group back afterwards.

#include "common/framework/dialog_form.h"

#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace tarnwick {

class DbSpecInfo;

class DlgSpecificInfo : public DialogForm {
public:
    DlgSpecificInfo(ProgramContext& context, QWidget* parent);

    // The chosen texts: the object, then the sub-object when Combo2 is shown.
    std::vector<std::string> ObjectNames;
    DbSpecInfo* specInfo() const { return specInfo_; }

    // Takes the group (none to let it go) and sets the prompts from its ParamName.
    void SetDbSpecInfo(DbSpecInfo* spec);

    QComboBox& Combo1() const { return *Combo1_; }
    QComboBox& Combo2() const { return *Combo2_; }

    void accept() override;
    void reject() override;

private:
    void Combo1_Click();

    DbSpecInfo* specInfo_ = nullptr;
    QLabel* Label1_;
    QComboBox* Combo1_;
    QLabel* Label2_;
    QComboBox* Combo2_;
};

}  // namespace tarnwick
