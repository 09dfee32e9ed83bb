#pragma once
// "Load Workspace": the workspace file to load. The caller empties txtFileName, shows the
// dialog modally, then reads ok and txtFileName. Enter (or a line feed) in the name box acts as
// OK when the name is not blank and as Cancel when it is.

#include "common/framework/dialog_form.h"

class QLineEdit;

namespace tarnwick {

class DlgLoadWS : public DialogForm {
public:
    DlgLoadWS(ProgramContext& context, QWidget* parent);

    QLineEdit& txtFileName() const { return *txtFileName_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* txtFileName_;
};

}  // namespace tarnwick
