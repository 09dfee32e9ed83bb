#pragma once
// "How to Use the Draggable Textbox": the help text of the record windows' movable text box.
// The record editor opens it with ShowMode "RuZuzad", which makes it 960 twips taller.

#include "common/framework/dialog_form.h"

#include <string>

class QPlainTextEdit;
class QPushButton;

namespace tarnwick {

class DlgDragHelp : public DialogForm {
public:
    DlgDragHelp(ProgramContext& context, QWidget* parent);

    // The layout, set before the dialog is shown.
    std::string ShowMode;

    QPlainTextEdit& Text1() const { return *Text1_; }
    QPushButton& OKButton() const { return *OKButton_; }

    // The help text, each line ended by CR LF.
    static QString HelpText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void layOut();

    QPlainTextEdit* Text1_;
    QPushButton* OKButton_;
    bool laidOut_ = false;
};

}  // namespace tarnwick
