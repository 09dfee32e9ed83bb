#include "common/framework/text_box_progress.h"

#include "common/framework/gui_thread.h"
#include "common/helpers/text_boxes.h"

#include <QTextCursor>

namespace tarnwick {

std::string TextBoxProgress::text() const {
    return runOnGuiThread([box = box_] { return box ? box->toPlainText().toStdString() : std::string(); });
}

void TextBoxProgress::insertAtEnd(const std::string& text) {
    postToGuiThread([box = box_, text = widgetText(text)] {
        if (!box) return;
        QTextCursor caret = box->textCursor();
        caret.movePosition(QTextCursor::End);
        box->setTextCursor(caret);
        box->insertPlainText(text);
        box->ensureCursorVisible();
    });
}

}  // namespace tarnwick
