/*
 * Lays out a small form of fixed size with a name field and an SQL box. Clear empties both texts
 * and leaves the dialog open, while OK and Cancel go to the dialog's accept and reject. Nothing
 * here checks the texts, so an empty name is left to the caller to judge.
 */
#include "procedures/dlg_jet_query_def.h"

#include "common/framework/placed_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {
DlgJetQueryDef::DlgJetQueryDef(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgJetQueryDef"),
      QueryName_(&placedControl<QLineEdit>(*this, "QueryName", {1320, 120, 2295, 375})),
      TextSQL_(&placedControl<QPlainTextEdit>(*this, "TextSQL", {120, 720, 5415, 2535})),
      cmdClear_(&placedButton(*this, "cmdClear", "Clear", {1440, 3480, 1215, 375})),
      OKButton_(&placedButton(*this, "OKButton", "OK", {3000, 3480, 1215, 375})),
      CancelButton_(&placedButton(*this, "CancelButton", "Cancel", {4320, 3480, 1215, 375})) {
    setWindowTitle("New Query");
    placedCaption(*this, "Label1", "NAME", {120, 120, 1095, 255});
    placedCaption(*this, "Label2", "SQL", {120, 480, 1095, 255});
    TextSQL_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(cmdClear_, &QPushButton::clicked, this, [this] {
        QueryName_->clear();
        TextSQL_->clear();
    });
    connect(OKButton_, &QPushButton::clicked, this, &DlgJetQueryDef::accept);
    connect(CancelButton_, &QPushButton::clicked, this, &DlgJetQueryDef::reject);
    // In the controls' units, 150 stays free right of the SQL box (120 + 5415 = 5535) and 120
    // below the buttons (3480 + 375 = 3855).
    setFixedSize(twipsToPixels(5685), twipsToPixels(3975));
}

}  // namespace tarnwick
