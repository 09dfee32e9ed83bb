#pragma once
// The Data Source Properties dialog: the report of the database window's data source in a
// locked text box and an Exit button that hides the dialog.

#include "common/framework/dialog_form.h"

class QPlainTextEdit;

namespace tarnwick {

class DlgDbProp : public DialogForm {
public:
    DlgDbProp(ProgramContext& context, QWidget* parent);

    QPlainTextEdit& TxtDbProp() const { return *TxtDbProp_; }

private:
    QPlainTextEdit* TxtDbProp_;
};

}  // namespace tarnwick
