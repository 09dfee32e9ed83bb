#pragma once
// "Confirmation": the statement the record editor is about to run, read-only, with a warning
// to check its WHERE clause. OK sets ok; Cancel and the close box leave it false.

#include "common/framework/dialog_form.h"

class QPlainTextEdit;

namespace tarnwick {

class DlgConfirm : public DialogForm {
public:
    DlgConfirm(ProgramContext& context, QWidget* parent);

    QPlainTextEdit& Text1() const { return *Text1_; }

private:
    QPlainTextEdit* Text1_;
};

}  // namespace tarnwick
