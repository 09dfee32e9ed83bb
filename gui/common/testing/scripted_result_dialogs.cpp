/*
 * Plays back scripted answers from two independent queues, one for row counts and one for save
 * choices, so the order between the two kinds is not checked. Pictures and long texts need no
 * expectation: they are only recorded for the test to read. Failures are reported without
 * throwing, so the code under test runs on.
 */
#include "common/testing/scripted_result_dialogs.h"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

// The designed box of the picture window's image, in pixels.
constexpr int kImageWidth = 400;
constexpr int kImageHeight = 400;

}  // namespace

// The label is a child of pictureWindow_, which deletes it. The window must stay declared before
// image_, since it has to exist when the label is made.
ScriptedResultDialogs::ScriptedResultDialogs() : image_(new QLabel(&pictureWindow_)) {
    pictureWindow_.setObjectName(QStringLiteral("DlgPicture"));
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setGeometry(8, 8, kImageWidth, kImageHeight);
}

ScriptedResultDialogs::~ScriptedResultDialogs() {
    for (const RowCountQuestion& left : rowCounts_)
        ADD_FAILURE() << "the row-count question for " << left.rowMax << " rows was never asked";
    if (!saves_.empty()) ADD_FAILURE() << saves_.size() << " save dialog(s) never shown";
}

ScriptedResultDialogs& ScriptedResultDialogs::expectRowCount(std::int32_t rowMax, std::optional<std::int32_t> answer) {
    rowCounts_.push_back({rowMax, answer});
    return *this;
}

ScriptedResultDialogs& ScriptedResultDialogs::expectSaveResult(SaveResultChoice choice) {
    saves_.push_back(std::move(choice));
    return *this;
}

std::optional<std::int32_t> ScriptedResultDialogs::AskRowCount(QWidget*, std::int32_t rowMax) {
    if (rowCounts_.empty()) {
        ADD_FAILURE() << "unexpected row-count question for " << rowMax << " rows";
        return std::nullopt;
    }
    const RowCountQuestion next = rowCounts_.front();
    rowCounts_.pop_front();
    // A wrong rowMax fails the test, but the scripted answer is still returned.
    EXPECT_EQ(rowMax, next.rowMax) << "RowMax of the row-count question";
    return next.answer;
}

SaveResultChoice ScriptedResultDialogs::AskSaveResult(QWidget*) {
    if (saves_.empty()) {
        ADD_FAILURE() << "unexpected save dialog";
        return {};
    }
    SaveResultChoice next = std::move(saves_.front());
    saves_.pop_front();
    return next;
}

PictureBox ScriptedResultDialogs::LoadPictureWindow() { return {image_, kImageWidth, kImageHeight}; }

void ScriptedResultDialogs::ShowPictureWindow() {
    pictureWindow_.show();
    // Counts calls, so showing a window that is already visible counts again.
    ++picturesShown_;
}

void ScriptedResultDialogs::ShowLongText(const QString& text) { longTexts_.push_back(text); }

}  // namespace tarnwick::testing
