#pragma once
// Step 1 of the copy-database wizard, "Create Tables Step1 (Table Selection)": the destination
// and source aliases, the source tables to copy, and whether indexes and rows go along. Next
// plans each chosen table into the current plan and prepares step 2; the wizard asks the
// step through GetInfo and takes step 2 from GetNextDlg.

#include "common/framework/dialog_form.h"

#include "automation/variant.h"

#include <QPointer>

#include <string>

class QComboBox;
class QListWidget;
class QRadioButton;

namespace tarnwick {

class DlgCopyDB2;

class DlgCopyDB1 : public DialogForm {
public:
    DlgCopyDB1(ProgramContext& context, QWidget* parent);

    // Both alias lists filled with the registered aliases; true.
    bool Init();
    // The step's answers: "next", "target alias", "source alias", "source tables" (a
    // collection), "copy index", "copy data"; questions compare exactly; any other is empty.
    automation::Variant GetInfo(const std::string& question) const;
    // The prepared step 2, handed over once; none when nothing was prepared.
    DlgCopyDB2* GetNextDlg();

    void reject() override;

private:
    void buildControls();
    void chooseTarget();
    void chooseSource();
    void next();
    // The planned count; the failed count goes to errors.
    int planChosenTables(int& errors);

    QComboBox* DAliasCmb_ = nullptr;
    QComboBox* SAliasCmb_ = nullptr;
    QRadioButton* yesIndexOpt_ = nullptr;
    QRadioButton* NoIndexOpt_ = nullptr;
    QRadioButton* yesDataOpt_ = nullptr;
    QRadioButton* noDataOpt_ = nullptr;
    QListWidget* STableLst_ = nullptr;
    bool completed_ = false;
    QPointer<DlgCopyDB2> nextDlg_;
};

}  // namespace tarnwick
