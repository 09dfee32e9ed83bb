/*
 * Lays out a fixed-size dialog that shows a statement for a yes or no; it supplies no text itself,
 * so the caller fills Text1() before showing it, and the buttons go straight to accept and reject.
 */
#include "records/dlg_confirm.h"

#include "common/framework/form_conventions.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {

DlgConfirm::DlgConfirm(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgConfirm") {
    setWindowTitle("Confirmation");
    setFixedSize(twipsToPixels(6030), twipsToPixels(3480));

    QLabel& label = addControl<QLabel>(*this, "Label1");
    label.setText("Query to Be Executed");
    setTwipGeometry(label, {120, 120, 3000, 255});

    Text1_ = &addControl<QPlainTextEdit>(*this, "Text1");
    Text1_->setReadOnly(true);
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTwipGeometry(*Text1_, {120, 420, 5775, 1695});

    QLabel& note = addControl<QLabel>(*this, "Label2");
    note.setText("Please check the correctness of the \nquery, especially, WHERE clause.");
    QFont bold = note.font();
    bold.setBold(true);
    note.setFont(bold);
    setTwipGeometry(note, {120, 2280, 3600, 615});
    // Bold text is wider, so the font is set before the caption is fitted. The note ends at 120 +
    // 3600 = 3720 twips and the buttons begin at 4680, which leaves 960 to grow into on the right.
    KeepCaptionWhole(note, GrowTo::Right);

    QPushButton& okButton = addCommandButton(*this, "OKButton", "OK");
    setTwipGeometry(okButton, {4680, 2280, 1215, 375});
    QPushButton& cancelButton = addCommandButton(*this, "CancelButton", "Cancel");
    setTwipGeometry(cancelButton, {4680, 2760, 1215, 375});
    connect(&okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace tarnwick
