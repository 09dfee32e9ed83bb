#include "records/record_editor_tools.h"

#include "records/record_editor_controls.h"
#include "records/record_window_layout.h"

#include "controls/draggable_text.h"
#include "controls/record_grid_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace tarnwick {

RecordEditorTools::RecordEditorTools(QWidget& window, const RecordEditorControls& controls,
                                     std::function<void(const QString&)> paste,
                                     std::function<void(const std::exception&)> showError)
    : QObject(&window),
      FrameCopy_(&AddPopupFrame(window, "FrameCopy",
                                {{"CopyRecord", "Copy Query"}, {"CopyField", "Copy Field"}, {"CopyQuit", "Quit"}})),
      FramePaste_(&AddPopupFrame(
          window, "FramePaste",
          {{"PasteClipboard", "Paste Clipboard"}, {"PasteDrag", "Paste DragText"}, {"PasteQuite", "Quit"}})) {
    auto popUp = [showError](QFrame& frame, QPushButton& opener) {
        try {
            PlacePopupFrame(frame, opener, "bottom-lineup");
        } catch (const std::exception& error) {
            frame.hide();
            showError(error);
        }
    };
    const RecordEditorControls* c = &controls;
    connect(&c->cmdCopy(), &QPushButton::clicked, this, [this, c, popUp] { popUp(*FrameCopy_, c->cmdCopy()); });
    connect(&c->cmdPaste(), &QPushButton::clicked, this, [this, c, popUp] {
        PopupButton(*FramePaste_, "PasteDrag").setEnabled(c->DragText1().isVisible());
        popUp(*FramePaste_, c->cmdPaste());
    });

    connect(&PopupButton(*FrameCopy_, "CopyRecord"), &QPushButton::clicked, this,
            [this, c] { copyToClipboard(c->Text1().toPlainText()); });
    connect(&PopupButton(*FrameCopy_, "CopyField"), &QPushButton::clicked, this,
            [this, c] { copyToClipboard(GetGridCell(c->Fg1(), c->Fg1().currentRow(), 1)); });
    connect(&PopupButton(*FrameCopy_, "CopyQuit"), &QPushButton::clicked, FrameCopy_, &QWidget::hide);
    auto pasteText = [this, paste = std::move(paste)](const QString& text) {
        FramePaste_->hide();
        paste(text);
    };
    connect(&PopupButton(*FramePaste_, "PasteClipboard"), &QPushButton::clicked, this,
            [pasteText] { pasteText(QApplication::clipboard()->text()); });
    connect(&PopupButton(*FramePaste_, "PasteDrag"), &QPushButton::clicked, this,
            [pasteText, c] { pasteText(c->DragText1().text()); });
    connect(&PopupButton(*FramePaste_, "PasteQuite"), &QPushButton::clicked, FramePaste_, &QWidget::hide);
}

void RecordEditorTools::copyToClipboard(const QString& text) {
    QClipboard& clipboard = *QApplication::clipboard();
    clipboard.clear();
    clipboard.setText(text);
    FrameCopy_->hide();
}

}  // namespace tarnwick
