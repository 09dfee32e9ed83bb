/*
 * Asks for a name and ends with OK only when the caller's query counts no use of it. Init stores
 * the query, and accept, run by the OK button, trims the name, counts it and closes the dialog. In
 * the other cases accept shows a message and leaves the dialog open for another try.
 */
#include "common/dlg_get_obj_name.h"

#include "common/app_db_statements.h"
#include "common/program_context.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tarnwick {

DlgGetObjName::DlgGetObjName(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgGetObjName") {
    ObjectLbl_ = new QLabel(this);
    ObjectLbl_->setObjectName("ObjectLbl");
    NameTxt_ = new QLineEdit(this);
    NameTxt_->setObjectName("NameTxt");
    ObjectLbl_->setBuddy(NameTxt_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(ObjectLbl_, 0, 0);
    layout->addWidget(NameTxt_, 1, 0);
    addOkCancel(*layout, 2);
    fixBorder();
    registerNumbered();
}

bool DlgGetObjName::Init(const std::string& cap, const std::string& objNam, const std::string& sel) {
    setWindowTitle(QString::fromStdString(cap));
    ObjectLbl_->setText(QString::fromStdString(objNam));
    // This text has to end just before the compared value, because accept appends " ?" and passes
    // the name as the parameter.
    countPrefix_ = sel;
    return true;
}

void DlgGetObjName::accept() {
    const std::string name = automation::Trim(NameTxt_->text().toStdString());
    // Set before the checks, so objName can hold a refused name; ok tells whether it was accepted.
    objName = name;
    if (name.empty()) {
        context().userInterface().message("Empty name");
        return;
    }
    try {
        const automation::Variant count =
            ReadAppDbValue(context(), this, countPrefix_ + " ?", {automation::Variant(name)});
        if (count.toInt32() <= 0) {
            ok = true;
            DialogForm::accept();
            return;
        }
    } catch (...) {
        // When the count cannot be read, the name is not accepted.
        context().userInterface().message(zelk::CurrentErrorDescription());
        return;
    }
    context().userInterface().message(name + " is already used. Choose again.");
}

void DlgGetObjName::reject() {
    ok = false;
    DialogForm::reject();
}

}  // namespace tarnwick
