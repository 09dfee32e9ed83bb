/*
 * Mirrors the main window's alias list in a combo box of its own. The constructor fills the list
 * once and showEvent fills it again, so aliases that changed between two uses are picked up. Each
 * fill starts from an empty list, so repeated fills add no duplicates.
 */
#include "common/dialogs/dlg_refresh.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"

#include "automation/vb_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tarnwick {

DlgRefresh::DlgRefresh(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgRefresh", CloseBox::None) {
    setWindowTitle("Get Fresh Schema Information");
    ComboAlias_ = &addControl<QComboBox>(*this, "ComboAlias");
    makeTypedCombo(*ComboAlias_);
    auto* label = new QLabel("Choose Database Alias", this);
    label->setBuddy(ComboAlias_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(ComboAlias_, 1, 0);
    addOkCancel(*layout, 2);
    fixBorder();
    fillAliases();
}

void DlgRefresh::showEvent(QShowEvent* event) {
    fillAliases();
    DialogForm::showEvent(event);
}

void DlgRefresh::fillAliases() {
    ComboAlias_->clear();
    const QComboBox* aliases = context().aliasCombo();
    if (!aliases) return;
    const QString current = QString::fromStdString(automation::Trim(aliases->currentText().toStdString()));
    int chosen = -1;
    for (int i = 0; i < aliases->count(); ++i) {
        ComboAlias_->addItem(aliases->itemText(i));
        // Only the current text was trimmed, not the entries; letter case counts, and of several
        // equal entries the last is chosen.
        if (aliases->itemText(i) == current) chosen = i;
    }
    // Qt selects the first entry added to an empty combo box, so without a match -1 must be set to
    // undo that.
    ComboAlias_->setCurrentIndex(chosen);
    if (chosen < 0) ComboAlias_->clearEditText();
}

}  // namespace tarnwick
