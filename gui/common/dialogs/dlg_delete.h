#pragma once
// A picker that deletes existing names one after another: the caller gives the caption, the
// label, the listing statement and the deleting statement's prefix, which ends where the name
// goes; the name is bound there as a parameter. Init fills the list and gives False (after
// "No " + the caption's object + " to delete.") when it is empty. "Delete" deletes the name in
// the box and drops its entry from the list; "Exit" hides the dialog.

#include "common/dialogs/picker_form.h"

#include <string>

class QComboBox;

namespace tarnwick {

class DlgDelete : public PickerForm {
public:
    DlgDelete(ProgramContext& context, QWidget* parent);

    bool Init(const std::string& cap, const std::string& objNam, const std::string& sel, const std::string& del);

    QComboBox& ObjectCmb() const { return *ObjectCmb_; }

    std::string SelectQuery;
    std::string DeleteQuery;

private:
    void deleteChosen();

    QComboBox* ObjectCmb_;
};

}  // namespace tarnwick
