/*
 * Asks for a new name and closes with OK only when a counting query finds no use of it. Init
 * stores the query's prefix, and each OK runs it again with the name typed at that moment.
 */
#include "common/dialogs/dlg_get_obj_name.h"

#include "common/framework/program_context.h"
#include "common/store/app_db_statements.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QLineEdit>

namespace tarnwick {

DlgGetObjName::DlgGetObjName(ProgramContext& context, QWidget* parent) : PickerForm(context, parent, "DlgGetObjName") {
    NameTxt_ = new QLineEdit(this);
    NameTxt_->setObjectName("NameTxt");
    layOutWithOkCancel(*NameTxt_);
    registerNumbered();
}

bool DlgGetObjName::Init(const std::string& cap, const std::string& objNam, const std::string& sel) {
    setTexts(cap, objNam);
    countPrefix_ = sel;
    // There is no list that could be empty, so this Init has no failing case.
    return true;
}

void DlgGetObjName::accept() {
    const std::string name = automation::Trim(NameTxt_->text().toStdString());
    // Set before the checks, so a refused name stays here too; ok tells whether it was accepted.
    objName = name;
    if (name.empty()) {
        context().userInterface().message("Empty name");
        return;
    }
    try {
        const automation::Variant count =
            ReadAppDbValue(*AppDatabaseOf(context(), this), countPrefix_ + " ?", {automation::Variant(name)});
        // A count of 0 closes the dialog; a count of 1 or more falls through to the message at the
        // end.
        if (count.toInt32() <= 0) {
            PickerForm::accept();
            return;
        }
    } catch (const std::exception&) {
        context().userInterface().message(zelk::CurrentErrorDescription());
        return;
    }
    context().userInterface().message(name + " is already used. Choose again.");
}

}  // namespace tarnwick
