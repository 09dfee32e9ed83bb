#pragma once
// "Data Type Help": the names of the ADO data types beside their codes, one modeless dialog for
// every window of the program. Hide keeps it loaded with its list; its close box unloads it.

#include "common/framework/dialog_form.h"

class QTreeWidget;

namespace tarnwick {

class DlgTypeHelp : public DialogForm {
public:
    DlgTypeHelp(ProgramContext& context, QWidget* parent);

    QTreeWidget& ListView1() const { return *ListView1_; }

    // Shows the program's one dialog, loading it when it is not loaded; without an owner.
    static DlgTypeHelp& Show(ProgramContext& context);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillList();

    QTreeWidget* ListView1_;
};

}  // namespace tarnwick
