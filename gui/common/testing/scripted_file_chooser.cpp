/*
 * The expect calls queue dialogs at the back, and choose takes them from the front. A mismatch is
 * reported with ADD_FAILURE, which does not stop the code under test.
 */
#include "common/testing/scripted_file_chooser.h"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

const char* modeName(FileRequest::Mode mode) { return mode == FileRequest::Mode::Open ? "Open" : "Save"; }

}  // namespace

ScriptedFileChooser::~ScriptedFileChooser() {
    for (const Expected& left : expected_)
        ADD_FAILURE() << "expected " << modeName(left.mode) << " dialog was never shown";
}

ScriptedFileChooser& ScriptedFileChooser::expectOpen(std::optional<QString> answer) {
    expected_.push_back({FileRequest::Mode::Open, std::move(answer)});
    return *this;
}

ScriptedFileChooser& ScriptedFileChooser::expectSave(std::optional<QString> answer) {
    expected_.push_back({FileRequest::Mode::Save, std::move(answer)});
    return *this;
}

std::optional<QString> ScriptedFileChooser::choose(QWidget*, const FileRequest& request) {
    // Recorded before any check, so requests() also holds dialogs that were unexpected or of the
    // wrong mode.
    requests_.push_back(request);
    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected " << modeName(request.mode) << " dialog \"" << request.title.toStdString() << "\"";
        return std::nullopt;
    }
    // The expectation is used up even when its mode turns out wrong, so the destructor does not
    // report the same one again.
    Expected next = std::move(expected_.front());
    expected_.pop_front();
    if (next.mode != request.mode) {
        ADD_FAILURE() << "expected a " << modeName(next.mode) << " dialog, got " << modeName(request.mode);
        return std::nullopt;
    }
    return next.answer;
}

}  // namespace tarnwick::testing
