#pragma once
// The Change Database dialog: the server's databases to pick from, or a name typed in.

#include "common/framework/dialog_form.h"

#include <string>
#include <vector>

class QComboBox;

namespace tarnwick {

class DlgChangeDB : public DialogForm {
public:
    DlgChangeDB(ProgramContext& context, QWidget* parent);

    void setDatabases(const std::vector<std::string>& names);

    // The chosen or typed name after OK; "" after Cancel.
    std::string DatabaseName;

    QComboBox& CmbDB() const { return *CmbDB_; }

    void accept() override;
    void reject() override;

private:
    QComboBox* CmbDB_;
};

}  // namespace tarnwick
