#pragma once
// The record browser's "Copy" tools: the pop-up frame FrameCopy that puts the record or the
// current field row as "name: value" text, or the picture on display, on the clipboard. Each
// command hides the frame; a failure is shown to the user.

#include <QObject>

#include <functional>
#include <string>

class QFrame;

namespace tarnwick {

class ProgramContext;
class RecordBrowserControls;

class RecordBrowserTools : public QObject {
public:
    // hasMainImage says whether "Copy Image" has a picture to copy.
    RecordBrowserTools(QWidget& window, const RecordBrowserControls& controls, ProgramContext& context,
                       std::function<bool()> hasMainImage);

    QFrame& FrameCopy() const { return *FrameCopy_; }

private:
    void CopyToClipboard(const std::string& what);

    const RecordBrowserControls& controls_;
    ProgramContext& context_;
    QFrame* FrameCopy_;
};

}  // namespace tarnwick
