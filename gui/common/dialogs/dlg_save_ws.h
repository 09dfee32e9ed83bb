#pragma once
// "Save Workspace": the workspace file to save, and whether to scramble it (Check1 ticked).
// The caller ticks Check1, empties txtFileName, shows the dialog modally, then reads ok,
// txtFileName and Check1; the dialog keeps its texts until it is unloaded.

#include "common/framework/dialog_form.h"

class QCheckBox;
class QLineEdit;

namespace tarnwick {

class DlgSaveWS : public DialogForm {
public:
    DlgSaveWS(ProgramContext& context, QWidget* parent);

    QLineEdit& txtFileName() const { return *txtFileName_; }
    QCheckBox& Check1() const { return *Check1_; }

private:
    QLineEdit* txtFileName_;
    QCheckBox* Check1_;
};

}  // namespace tarnwick
