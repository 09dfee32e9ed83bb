#pragma once
// The program's result dialogs: the row-count question, the save dialog, the picture window
// and the long-text window, each the shared instance of its form.

#include "common/dialogs/result_dialogs.h"

namespace tarnwick {

class ProgramResultDialogs : public ResultDialogs {
public:
    explicit ProgramResultDialogs(ProgramContext& context) : context_(context) {}

    std::optional<std::int32_t> AskRowCount(QWidget* owner, std::int32_t rowMax) override;
    SaveResultChoice AskSaveResult(QWidget* owner) override;
    PictureBox LoadPictureWindow() override;
    void ShowPictureWindow() override;
    void ShowLongText(const QString& text) override;

private:
    ProgramContext& context_;
};

}  // namespace tarnwick
