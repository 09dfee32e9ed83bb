#pragma once
// The shared file dialog's seam as the tests script it: each expected dialog, in order, with
// its answer (a path, or nothing for Cancel). A dialog not expected, or of the other mode,
// fails the test and is cancelled; answers left unused fail the test when the object goes.

#include "common/dialogs/file_chooser.h"

#include <deque>
#include <optional>
#include <vector>

namespace tarnwick::testing {

class ScriptedFileChooser : public FileChooser {
public:
    ~ScriptedFileChooser() override;

    ScriptedFileChooser& expectOpen(std::optional<QString> answer);
    ScriptedFileChooser& expectSave(std::optional<QString> answer);

    std::optional<QString> choose(QWidget* owner, const FileRequest& request) override;

    // The dialogs shown so far.
    const std::vector<FileRequest>& requests() const { return requests_; }

private:
    struct Expected {
        FileRequest::Mode mode;
        std::optional<QString> answer;
    };
    std::deque<Expected> expected_;
    std::vector<FileRequest> requests_;
};

}  // namespace tarnwick::testing
