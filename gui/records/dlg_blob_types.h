#pragma once
// The two small dialogs of the record browser's BLOB/CLOB area: "BLOB Type" asks for the file
// extension of a field typed "other"; "Choose Main Image" picks which of several image fields
// the browser shows itself. Both only hide; the caller reads their fields and unloads them.

#include "common/framework/dialog_form.h"

#include "automation/collection.h"

#include <string>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarnwick {

class DlgOtherBlobType : public DialogForm {
public:
    DlgOtherBlobType(ProgramContext& context, QWidget* parent);

    // OK: the typed extension without outer blanks; Cancel: empty.
    std::string text;

    QLineEdit& Text1() const { return *Text1_; }

private:
    QLineEdit* Text1_;
};

class DlgChooseImage : public DialogForm {
public:
    DlgChooseImage(ProgramContext& context, QWidget* parent);

    // One option per name, in order, the first selected; the frame and the dialog take the
    // options' room.
    void Init(const automation::Collection& NameIndexCol);

    // The selected option's caption after OK; empty when the dialog was closed otherwise.
    std::string ImageChosen;

    QRadioButton& Option1(int index) const { return *Option1_.at(static_cast<std::size_t>(index)); }
    int optionCount() const { return static_cast<int>(Option1_.size()); }

private:
    void chooseSelected();

    QGroupBox* Frame1_;
    QPushButton* OKButton_;
    std::vector<QRadioButton*> Option1_;
};

}  // namespace tarnwick
