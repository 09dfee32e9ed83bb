#pragma once
// "Record Count Control": a SELECT would return RowMax rows; the user fetches them all or the
// first N (1 to RowMax, 100 at first). There is no Cancel; the close box leaves RowWanted as it
// was. The caller sets RowMax, shows the dialog modally over the frame, reads RowWanted and
// unloads it, so each use loads it afresh.

#include "common/framework/dialog_form.h"

#include <cstdint>

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace tarnwick {

class DlgRowMax : public DialogForm {
public:
    DlgRowMax(ProgramContext& context, QWidget* parent);

    std::int32_t RowMax = 0;     // set by the caller before showing
    std::int32_t RowWanted = 0;  // -1 for all rows

    QPlainTextEdit& Text1() const { return *Text1_; }
    QRadioButton& Option1() const { return *Option1_; }  // retrieve top
    QRadioButton& Option2() const { return *Option2_; }  // retrieve all records
    QLineEdit& Text2() const { return *Text2_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* Text1_;
    QRadioButton* Option1_;
    QRadioButton* Option2_;
    QLineEdit* Text2_;
};

// The explanation of the dialog for that many rows.
std::string RowMaxExplanation(std::int32_t rowMax);

}  // namespace tarnwick
