#pragma once
// DlgJetQueryDef, "New Query": the name and the SQL of a query definition to add. The caller
// puts a text into TextSQL, shows the dialog modally and reads ok, QueryName and TextSQL.

#include "common/framework/dialog_form.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarnwick {

class DlgJetQueryDef : public DialogForm {
public:
    DlgJetQueryDef(ProgramContext& context, QWidget* parent);

    QLineEdit& QueryName() const { return *QueryName_; }
    QPlainTextEdit& TextSQL() const { return *TextSQL_; }
    QPushButton& cmdClear() const { return *cmdClear_; }
    QPushButton& OKButton() const { return *OKButton_; }
    QPushButton& CancelButton() const { return *CancelButton_; }

private:
    QLineEdit* QueryName_;
    QPlainTextEdit* TextSQL_;
    QPushButton* cmdClear_;
    QPushButton* OKButton_;
    QPushButton* CancelButton_;
};

}  // namespace tarnwick
