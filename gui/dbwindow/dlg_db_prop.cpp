/*
 * Builds a fixed-size dialog with a read-only text box, whose content is set from outside through
 * TxtDbProp().
 */
#include "dbwindow/dlg_db_prop.h"

#include "common/framework/form_conventions.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {

DlgDbProp::DlgDbProp(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgDbProp"), TxtDbProp_(new QPlainTextEdit(this)) {
    setWindowTitle("Data Source Properties");
    setFixedSize(twipsToPixels(3390), twipsToPixels(3540));
    TxtDbProp_->setObjectName("TxtDbProp");
    TxtDbProp_->setReadOnly(true);
    setTwipGeometry(*TxtDbProp_, {120, 240, 3135, 2775});
    auto* exit = new QPushButton("Exit", this);
    exit->setObjectName("OKButton");
    setTwipGeometry(*exit, {2280, 3120, 1000, 375});
    // Hiding does not destroy the dialog, so the text box keeps its content for the next time it
    // is shown.
    connect(exit, &QPushButton::clicked, this, &QDialog::hide);
}

}  // namespace tarnwick
