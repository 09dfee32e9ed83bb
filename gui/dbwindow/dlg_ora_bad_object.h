#pragma once
// The Invalid Object dialog of an Oracle window: the types that have invalid objects of the
// user, the invalid objects of the chosen type, and the compile errors of the chosen object,
// each read from the data dictionary through the alias.

#include "common/framework/dialog_form.h"

#include <memory>
#include <string>

class QComboBox;
class QPlainTextEdit;

namespace ado {
class Recordset;
}

namespace tarnwick {

class DlgOraBadObject : public DialogForm {
public:
    DlgOraBadObject(ProgramContext& context, QWidget* parent);

    // The alias whose dictionary the dialog reads.
    void Init(const std::string& inAlName);
    // Lists the types, then shows the dialog; a failed or empty listing shows why and no dialog.
    int exec() override;

    // The alias name, ": " and the query read through the engine; none after a failure, which
    // is shown.
    std::shared_ptr<ado::Recordset> RunAliasQuery(const std::string& query);
    // The first field of each row from the current one on, as text, added to the combo box.
    static void FillList(ado::Recordset& rows, QComboBox& list);

    QComboBox& CmbType() const { return *CmbType_; }
    QComboBox& CmbName() const { return *CmbName_; }
    QPlainTextEdit& TxtError() const { return *TxtError_; }

private:
    bool Form_Load();
    void CmbType_Click();
    void CmbName_Click();
    void CmdCopy_Click();

    std::string aliasName_;
    QComboBox* CmbType_;
    QComboBox* CmbName_;
    QPlainTextEdit* TxtError_;
};

// "Invalid Object" of an Oracle window's Database Property menu: the dialog for the alias,
// modal over the owner, unloaded when it closes.
void ShowInvalidObjects(ProgramContext& context, QWidget* owner, const std::string& aliasName);

}  // namespace tarnwick
