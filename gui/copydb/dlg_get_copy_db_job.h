#pragma once
// The picker of the user's saved copy jobs: their names listed, one chosen or typed. The caller
// makes it, calls Init, shows it modally only when Init gave true, and reads ok and
// SelectedItem after it closes.

#include "common/dialogs/picker_form.h"

#include <string>

class QComboBox;

namespace tarnwick {

class DlgGetCopyDBJob : public PickerForm {
public:
    DlgGetCopyDBJob(ProgramContext& context, QWidget* parent);

    // Lists the user's copy jobs; false, after a message, when there is none or the list
    // cannot be read.
    bool Init(const std::string& uid);

    std::string SelectedItem;  // the name chosen or typed, blanks trimmed; "" after Cancel

    QComboBox& ObjectCmb() const { return *ObjectCmb_; }
    void accept() override;
    void reject() override;

private:
    QComboBox* ObjectCmb_;
};

}  // namespace tarnwick
