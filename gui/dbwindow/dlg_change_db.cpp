/*
 * Offers database names in a combo box and leaves the outcome in DatabaseName, which OK fills from
 * the box and Cancel empties.
 */
#include "dbwindow/dlg_change_db.h"

#include "common/framework/form_conventions.h"
#include "common/helpers/list_controls.h"

#include <QComboBox>
#include <QGridLayout>

namespace tarnwick {

DlgChangeDB::DlgChangeDB(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgChangeDB"), CmbDB_(&addControl<QComboBox>(*this, "CmbDB")) {
    setWindowTitle("Change Database");
    makeTypedCombo(*CmbDB_);
    CmbDB_->setMinimumContentsLength(24);
    auto* layout = new QGridLayout(this);
    layout->addWidget(CmbDB_, 0, 0);
    addOkCancel(*layout, 1, "OKButton", "cmdCancel");
    fixBorder();
}

void DlgChangeDB::setDatabases(const std::vector<std::string>& names) {
    CmbDB_->clear();
    AppendListTexts(*CmbDB_, EntryTexts(names));
    // QComboBox makes the first entry added to an empty list current, so the choice is taken back
    // to leave no database preselected.
    CmbDB_->setCurrentIndex(-1);
}

void DlgChangeDB::accept() {
    DatabaseName = CmbDB_->currentText().toStdString();
    DialogForm::accept();
}

void DlgChangeDB::reject() {
    DatabaseName.clear();
    DialogForm::reject();
}

}  // namespace tarnwick
