#pragma once
// "File Name": a file name to read or write, with the caller's caption, file filter and mode.
// The caller sets them, shows the dialog modally, reads GetFileName() (or Text1 as typed) and
// ok, and unloads it. Filter and mode stay until the dialog is unloaded.

#include "common/framework/dialog_form.h"

#include <string>

class QLineEdit;

namespace tarnwick {

class DlgFileName : public DialogForm {
public:
    DlgFileName(ProgramContext& context, QWidget* parent);

    // A text with "|" is the filter itself; "rpt" or "*.rpt" gives "(*.rpt)|*.rpt".
    void SetFilter(const std::string& flt);
    // "OPEN" and "READ" (any case) set reading, "SAVE" and "WRITE" writing; otherwise a first
    // letter R or W sets that mode and any other text keeps the mode.
    void SetMode(const std::string& md);
    // Text1 without leading and trailing blanks.
    std::string GetFileName() const;

    // "" while none is set; the mode "R" or "W".
    const std::string& filter() const { return filter_; }
    const std::string& mode() const { return mode_; }

    QLineEdit& Text1() const { return *Text1_; }

private:
    void browse();

    QLineEdit* Text1_;
    std::string filter_;
    std::string mode_;
};

}  // namespace tarnwick
