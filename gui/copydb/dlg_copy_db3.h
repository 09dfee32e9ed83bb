#pragma once
// Step 3 of the copy-database wizard, "Create Tables Step3 (Executing/Saving)": the current
// plan run now, with a log file, the progress box and the progress panel, its log read in the
// user's editor, and the plan saved as a named copy job, in any order and as often as wanted,
// until Exit. Each run appends its lines to the progress box.

#include "common/framework/dialog_form.h"

#include <string>

class QLineEdit;
class QPlainTextEdit;
class QGroupBox;

namespace tarnwick {

class DlgCopyDB3 : public DialogForm {
public:
    DlgCopyDB3(ProgramContext& context, QWidget* parent);

    // The save dialog for a log file; "" when cancelled.
    std::string GetOutputLogfName();

    QPlainTextEdit& ProgressTxt() const { return *ProgressTxt_; }

    void reject() override;

private:
    class RunningState;

    void buildControls();
    void chooseLogFile();
    void run();
    void readLog();
    void save();

    QLineEdit* jobNameTxt_ = nullptr;
    QLineEdit* LogFileTxt_ = nullptr;
    QPlainTextEdit* ProgressTxt_ = nullptr;
    QGroupBox* runFrame_ = nullptr;
    bool running_ = false;
};

}  // namespace tarnwick
