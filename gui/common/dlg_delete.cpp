/*
 * Deletes named objects one after another with a statement that the caller supplies. Init has to
 * run before the dialog is used: it stores the statement and fills the list. A click on Delete
 * then runs deleteChosen, which completes the statement with the name, and dropListed takes the
 * name off the list while the dialog stays open.
 */
#include "common/dlg_delete.h"

#include "common/app_db_statements.h"
#include "common/picker_list.h"
#include "common/program_context.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tarnwick {

DlgDelete::DlgDelete(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgDelete") {
    ObjectLbl_ = new QLabel(this);
    ObjectLbl_->setObjectName("ObjectLbl");
    ObjectCmb_ = new QComboBox(this);
    ObjectCmb_->setObjectName("ObjectCmb");
    ObjectCmb_->setEditable(true);
    ObjectCmb_->setInsertPolicy(QComboBox::NoInsert);
    ObjectLbl_->setBuddy(ObjectCmb_);

    auto* remove = new QPushButton("Delete", this);
    remove->setObjectName("DeleteCmd");
    // With auto-default off on both buttons, Enter in the combo box does not set off a deletion.
    remove->setAutoDefault(false);
    auto* exit = new QPushButton("Exit", this);
    exit->setObjectName("ExitCmd");
    exit->setAutoDefault(false);
    connect(remove, &QPushButton::clicked, this, &DlgDelete::deleteChosen);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(ObjectLbl_, 0, 0, 1, 2);
    layout->addWidget(ObjectCmb_, 1, 0, 1, 2);
    layout->addWidget(remove, 2, 0);
    layout->addWidget(exit, 2, 1);
    fixBorder();
}

bool DlgDelete::Init(const std::string& cap, const std::string& objNam, const std::string& sel,
                     const std::string& del) {
    // The statement has to stop just before its value, since deleteChosen appends " ?": "... WHERE
    // Name =" becomes "... WHERE Name = ?".
    DeleteQuery = del;
    SelectQuery = sel;
    setWindowTitle(QString::fromStdString(cap));
    ObjectLbl_->setText(QString::fromStdString(objNam));
    return FillPickerList(context(), this, *ObjectCmb_, SelectQuery, cap, " to delete.");
}

void DlgDelete::deleteChosen() {
    const std::string item = automation::Trim(ObjectCmb_->currentText().toStdString());
    if (item.empty()) return;
    try {
        WriteAppDb(context(), this, DeleteQuery + " ?", {automation::Variant(item)});
    } catch (...) {
        // A failed deletion ends here without reaching dropListed, so the name stays listed and
        // the text can be corrected.
        context().userInterface().message(zelk::CurrentErrorDescription());
        return;
    }
    dropListed(QString::fromStdString(item));
}

// The entry of the name deleted, chosen or typed: the one spelt alike, else one that differs
// only in letter case (names of the program's own store compare so).
void DlgDelete::dropListed(const QString& name) {
    // With "Orders" and "orders" both listed, deleting "orders" has to drop the second one, which
    // a search blind to case could miss.
    int entry = ObjectCmb_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry < 0) entry = ObjectCmb_->findText(name, Qt::MatchFixedString);
    if (entry >= 0) ObjectCmb_->removeItem(entry);
    // no entry chosen after a deletion, so that a second click deletes nothing by surprise
    ObjectCmb_->setCurrentIndex(-1);
    ObjectCmb_->clearEditText();
}

}  // namespace tarnwick
