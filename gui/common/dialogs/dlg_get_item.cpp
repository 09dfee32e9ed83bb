/*
 * Offers a list of names and hands back the chosen one. Init must run first to fill the list;
 * accept and reject then settle SelectedItem before the base class ends the dialog.
 */
#include "common/dialogs/dlg_get_item.h"

#include <QComboBox>

namespace tarnwick {

DlgGetItem::DlgGetItem(ProgramContext& context, QWidget* parent)
    : PickerForm(context, parent, "DlgGetItem"), ObjectCmb_(&makeNameList()) {
    layOutWithOkCancel(*ObjectCmb_);
    registerNumbered();
}

bool DlgGetItem::Init(const std::string& cap, const std::string& objNam, const std::string& sel) {
    SelectQuery = sel;
    setTexts(cap, objNam);
    return fillList(*ObjectCmb_, SelectQuery, cap, "");
}

void DlgGetItem::accept() {
    SelectedItem = ObjectCmb_->currentText().toStdString();
    PickerForm::accept();
}

void DlgGetItem::reject() {
    // Cancelling leaves an empty name, so no earlier choice can be read as a new one.
    SelectedItem.clear();
    PickerForm::reject();
}

}  // namespace tarnwick
