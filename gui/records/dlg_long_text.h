#pragma once
// "CLOB Text Display": a long text shown whole, wrapped at words, read-only, with a button that
// copies it (or its selection) to the clipboard.

#include "common/dialog_form.h"

class QPlainTextEdit;

namespace tarnwick {

class DlgLongText : public DialogForm {
public:
    DlgLongText(ProgramContext& context, QWidget* parent);

    QPlainTextEdit& Text1() const { return *Text1_; }
    void showText(const QString& text);

private:
    void copyText();

    QPlainTextEdit* Text1_;
};

}  // namespace tarnwick
