#pragma once
// The record editor's "Copy" and "Paste" tools: the pop-up frames FrameCopy (the statement or
// the current value to the clipboard) and FramePaste (the clipboard's text or the movable text
// box's text into the current value). Each command hides its frame.

#include <QObject>

#include <exception>
#include <functional>

class QFrame;
class QString;

namespace tarnwick {

class RecordEditorControls;

class RecordEditorTools : public QObject {
public:
    // paste puts a text into the current value by the editor's rules; showError shows a
    // frame that could not be placed.
    RecordEditorTools(QWidget& window, const RecordEditorControls& controls, std::function<void(const QString&)> paste,
                      std::function<void(const std::exception&)> showError);

    QFrame& FrameCopy() const { return *FrameCopy_; }
    QFrame& FramePaste() const { return *FramePaste_; }

private:
    void copyToClipboard(const QString& text);

    QFrame* FrameCopy_;
    QFrame* FramePaste_;
};

}  // namespace tarnwick
