/*
 * Offers names in an editable combo box and hands the caller the text it ends with. Init sets the
 * captions and fills the list, then accept or reject records the outcome in the public fields
 * before the base class ends the dialog.
 */
#include "common/dlg_get_item.h"

#include "common/picker_list.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tarnwick {

DlgGetItem::DlgGetItem(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgGetItem") {
    ObjectLbl_ = new QLabel(this);
    ObjectLbl_->setObjectName("ObjectLbl");
    ObjectCmb_ = new QComboBox(this);
    ObjectCmb_->setObjectName("ObjectCmb");
    ObjectCmb_->setEditable(true);
    ObjectCmb_->setInsertPolicy(QComboBox::NoInsert);
    ObjectLbl_->setBuddy(ObjectCmb_);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OkCmd");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("ExitCmd");
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(ObjectLbl_, 0, 0, 1, 2);
    layout->addWidget(ObjectCmb_, 1, 0, 1, 2);
    layout->addWidget(ok, 2, 0);
    layout->addWidget(cancel, 2, 1);
    fixBorder();
    // The key is built from the object name, which the base constructor has already set.
    registerNumbered();
}

bool DlgGetItem::Init(const std::string& cap, const std::string& objNam, const std::string& sel) {
    SelectQuery = sel;
    setWindowTitle(QString::fromStdString(cap));
    ObjectLbl_->setText(QString::fromStdString(objNam));
    return FillPickerList(context(), this, *ObjectCmb_, SelectQuery, cap, "");
}

void DlgGetItem::accept() {
    // The text is not compared with the list, so a typed name or an empty one can come back too.
    SelectedItem = ObjectCmb_->currentText().toStdString();
    ok = true;
    DialogForm::accept();
}

void DlgGetItem::reject() {
    // Without this, a name from an earlier OK would still be there after a cancel.
    SelectedItem.clear();
    ok = false;
    DialogForm::reject();
}

}  // namespace tarnwick
