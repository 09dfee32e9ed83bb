/*
 * Lets the user delete listed names one at a time while the dialog stays open. Init stores the two
 * statements and fills the list; each click on Delete then runs the deleting statement for the
 * name in the box and, if that succeeds, takes the entry out of the list.
 */
#include "common/dialogs/dlg_delete.h"

#include "common/framework/program_context.h"
#include "common/store/app_db_statements.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QComboBox>
#include <QPushButton>

namespace tarnwick {

DlgDelete::DlgDelete(ProgramContext& context, QWidget* parent)
    : PickerForm(context, parent, "DlgDelete"), ObjectCmb_(&makeNameList()) {
    QPushButton& remove = makeButton("Delete", "DeleteCmd");
    QPushButton& exit = makeButton("Exit", "ExitCmd");
    connect(&remove, &QPushButton::clicked, this, &DlgDelete::deleteChosen);
    connect(&exit, &QPushButton::clicked, this, &QDialog::reject);
    layOut(*ObjectCmb_, remove, exit);
}

bool DlgDelete::Init(const std::string& cap, const std::string& objNam, const std::string& sel,
                     const std::string& del) {
    DeleteQuery = del;
    SelectQuery = sel;
    setTexts(cap, objNam);
    return fillList(*ObjectCmb_, SelectQuery, cap, " to delete.");
}

void DlgDelete::deleteChosen() {
    const std::string item = automation::Trim(ObjectCmb_->currentText().toStdString());
    if (item.empty()) return;
    try {
        // The name is bound to the "?" put after the prefix, so a quote inside it needs no
        // escaping.
        WriteAppDb(*AppDatabaseOf(context(), this), DeleteQuery + " ?", {automation::Variant(item)});
    } catch (const std::exception&) {
        context().userInterface().message(zelk::CurrentErrorDescription());
        // After an error the entry stays in the list, and the user can try again.
        return;
    }
    dropListed(*ObjectCmb_, QString::fromStdString(item));
}

}  // namespace tarnwick
