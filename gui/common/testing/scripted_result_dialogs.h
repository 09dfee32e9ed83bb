#pragma once
// The result dialogs as the tests script them: the row-count questions and save dialogs
// expected, in order, with their answers; the picture window as a real image label that the
// test reads; the long texts shown. A dialog not expected fails the test (and is cancelled);
// answers left unused fail it when the object goes.

#include "common/dialogs/result_dialogs.h"

#include <QLabel>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

namespace tarnwick::testing {

class ScriptedResultDialogs : public ResultDialogs {
public:
    ScriptedResultDialogs();
    ~ScriptedResultDialogs() override;

    // The row-count question announcing rowMax rows; nothing as the answer: closed without a
    // choice.
    ScriptedResultDialogs& expectRowCount(std::int32_t rowMax, std::optional<std::int32_t> answer);
    ScriptedResultDialogs& expectSaveResult(SaveResultChoice choice);

    std::optional<std::int32_t> AskRowCount(QWidget* owner, std::int32_t rowMax) override;
    SaveResultChoice AskSaveResult(QWidget* owner) override;
    PictureBox LoadPictureWindow() override;
    void ShowPictureWindow() override;
    void ShowLongText(const QString& text) override;

    // The picture window: its image label (Image1) and whether it was shown.
    QWidget& pictureWindow() { return pictureWindow_; }
    QLabel& image() { return *image_; }
    int picturesShown() const { return picturesShown_; }
    const std::vector<QString>& longTextsShown() const { return longTexts_; }

private:
    struct RowCountQuestion {
        std::int32_t rowMax;
        std::optional<std::int32_t> answer;
    };
    std::deque<RowCountQuestion> rowCounts_;
    std::deque<SaveResultChoice> saves_;
    QWidget pictureWindow_;
    QLabel* image_;
    int picturesShown_ = 0;
    std::vector<QString> longTexts_;
};

}  // namespace tarnwick::testing
