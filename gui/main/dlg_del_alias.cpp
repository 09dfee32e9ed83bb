/*
 * Lays out one labelled combo box in a frame with the OK and Cancel row beneath it; nothing is
 * removed here, the class only offers the choice.
 */
#include "main/dlg_del_alias.h"

#include "common/framework/form_conventions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tarnwick {

DlgDelAlias::DlgDelAlias(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgDelAlias") {
    setWindowTitle("Remove DbAlias");
    auto* frame = new QGroupBox(this);
    frame->setObjectName("AddAiasFrame");
    // The combo is a child of the frame, not of the dialog, because frameLayout places it; Qt
    // deletes it together with the frame.
    Combo1_ = &addControl<QComboBox>(*frame, "Combo1");
    makeTypedCombo(*Combo1_);
    auto* label = new QLabel("Choose DbAlias to Remove", frame);
    label->setBuddy(Combo1_);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(label);
    frameLayout->addWidget(Combo1_);
    auto* layout = new QGridLayout(this);
    layout->addWidget(frame, 0, 0);
    addOkCancel(*layout, 1, "cmdOK", "Command1");
    fixBorder();
    registerAs("DlgDelAlias");
}

}  // namespace tarnwick
