// The record editor's "Copy" and "Paste" tools: the statement or the current value to the
// clipboard, and the clipboard's text or the movable text box's text into the current value.
#include "records/dlg_zi_ra_duviza.h"

#include "records/record_window_layout.h"

#include "controls/draggable_text.h"
#include "controls/record_grid_helpers.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace tarnwick {

void DlgZiRaDuviza::buildToolFrames() {
    FrameCopy_ = &AddPopupFrame(*this, "FrameCopy",
                                {{"CopyRecord", "Copy Query"}, {"CopyField", "Copy Field"}, {"CopyQuit", "Quit"}});
    FramePaste_ = &AddPopupFrame(
        *this, "FramePaste",
        {{"PasteClipboard", "Paste Clipboard"}, {"PasteDrag", "Paste DragText"}, {"PasteQuite", "Quit"}});

    auto popUp = [this](QFrame& frame, QPushButton& opener) {
        try {
            PlacePopupFrame(frame, opener, "bottom-lineup");
        } catch (const std::exception& error) {
            frame.hide();
            showError(error);
        }
    };
    connect(cmdCopy_, &QPushButton::clicked, this, [this, popUp] { popUp(*FrameCopy_, *cmdCopy_); });
    connect(cmdPaste_, &QPushButton::clicked, this, [this, popUp] {
        PopupButton(*FramePaste_, "PasteDrag").setEnabled(DragText1_->isVisible());
        popUp(*FramePaste_, *cmdPaste_);
    });

    connect(&PopupButton(*FrameCopy_, "CopyRecord"), &QPushButton::clicked, this,
            [this] { copyToClipboard(Text1_->toPlainText()); });
    connect(&PopupButton(*FrameCopy_, "CopyField"), &QPushButton::clicked, this,
            [this] { copyToClipboard(GetGridCell(*Fg1_, Fg1_->currentRow(), 1)); });
    connect(&PopupButton(*FrameCopy_, "CopyQuit"), &QPushButton::clicked, FrameCopy_, &QWidget::hide);
    connect(&PopupButton(*FramePaste_, "PasteClipboard"), &QPushButton::clicked, this,
            [this] { pasteText(QApplication::clipboard()->text()); });
    connect(&PopupButton(*FramePaste_, "PasteDrag"), &QPushButton::clicked, this,
            [this] { pasteText(DragText1_->text()); });
    connect(&PopupButton(*FramePaste_, "PasteQuite"), &QPushButton::clicked, FramePaste_, &QWidget::hide);
}

void DlgZiRaDuviza::copyToClipboard(const QString& text) {
    QClipboard& clipboard = *QApplication::clipboard();
    clipboard.clear();
    clipboard.setText(text);
    FrameCopy_->hide();
}

// A key value is not changed outside Insert, by a paste no more than by typing: the statement
// finds its row by the key as loaded.
void DlgZiRaDuviza::pasteText(const QString& text) {
    FramePaste_->hide();
    const int row = Fg1_->currentRow();
    if (row >= 0 && Fg1_->currentColumn() != 1) Fg1_->setCurrentCell(row, 1);
    if (!CanEditValueCell()) return;
    SetGridCell(*Fg1_, row, 1, text);
    if (!txtEdit_->isHidden()) txtEdit_->setText(text);
    RefreshStatement();
}

}  // namespace tarnwick
