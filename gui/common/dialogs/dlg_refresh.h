#pragma once
// "Get Fresh Schema Information": the alias whose table list is to be read again. The list
// holds the main window's aliases (DBO_AliasCombo), filled when the dialog loads and each time
// it shows, with the main window's current alias chosen when one entry matches it exactly.
// The caller shows it modally, reads ok and the trimmed text of ComboAlias, and unloads it.

#include "common/framework/dialog_form.h"

class QComboBox;

namespace tarnwick {

class DlgRefresh : public DialogForm {
public:
    DlgRefresh(ProgramContext& context, QWidget* parent);

    QComboBox& ComboAlias() const { return *ComboAlias_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillAliases();

    QComboBox* ComboAlias_;
};

}  // namespace tarnwick
