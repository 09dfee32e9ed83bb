// The record browser's "Copy" tools: the record or the current field row as "name: value"
// text, or the picture on display, to the clipboard.
#include "records/dlg_do_zo_doreri.h"

#include "records/record_window_layout.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "controls/record_grid_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace tarnwick {
namespace {

// Column 0 holds the field's name and column 1 its value, so cells "city" and "Oslo" give "city:
// Oslo".
QString rowText(const QTableWidget& grid, int row) {
    return GetGridCell(grid, row, 0) + ": " + GetGridCell(grid, row, 1);
}

}  // namespace

void DlgDoZoDoreri::buildToolFrames() {
    FrameCopy_ = &AddPopupFrame(*this, "FrameCopy",
                                {{"CopyRecord", "Copy Record"},
                                 {"CopyField", "Copy Text Field"},
                                 {"CopyImage", "Copy Image"},
                                 {"CmdQuit1", "Quit"}});
    // The handler catches its own exceptions because Qt does not support letting them pass through
    // a signal's delivery; on failure the frame is hidden, so no half-prepared menu stays open.
    connect(CmdCopy_, &QPushButton::clicked, this, [this] {
        try {
            // Decided anew at each opening, since the picture field can change between two clicks.
            PopupButton(*FrameCopy_, "CopyImage").setEnabled(!MainImageField_.empty());
            PlacePopupFrame(*FrameCopy_, *CmdCopy_, "bottom-lineup");
        } catch (const std::exception& error) {
            FrameCopy_->hide();
            context().userInterface().message(ErrorDescription(error));
        }
    });
    connect(&PopupButton(*FrameCopy_, "CopyRecord"), &QPushButton::clicked, this, [this] { CopyToClipboard("Record"); });
    connect(&PopupButton(*FrameCopy_, "CopyField"), &QPushButton::clicked, this,
            [this] { CopyToClipboard("Text Field"); });
    connect(&PopupButton(*FrameCopy_, "CopyImage"), &QPushButton::clicked, this, [this] { CopyToClipboard("Image"); });
    connect(&PopupButton(*FrameCopy_, "CmdQuit1"), &QPushButton::clicked, FrameCopy_, &QWidget::hide);
}

// The word must match one of the three literals passed by the buttons' handlers; with another word
// the method returns with the clipboard untouched and the frame still open.
void DlgDoZoDoreri::CopyToClipboard(const std::string& what) {
    try {
        QClipboard& clipboard = *QApplication::clipboard();
        if (what == "Record") {
            QStringList lines;
            // The lines are gathered before the clipboard is cleared, so an error while reading a
            // cell leaves its old content in place. The line break stands only between rows: three
            // rows give two breaks and none at the end.
            for (int row = 0; row < Fg1_->rowCount(); ++row) lines << rowText(*Fg1_, row);
            clipboard.clear();
            clipboard.setText(lines.join("\r\n"));
        } else if (what == "Text Field") {
            clipboard.clear();
            // the grid's first row is current until another is picked
            clipboard.setText(rowText(*Fg1_, std::max(Fg1_->currentRow(), 0)));
        } else if (what == "Image") {
            clipboard.clear();
            clipboard.setPixmap(Image1_->pixmap());
        } else {
            return;
        }
        FrameCopy_->hide();
    } catch (const std::exception& error) {
        context().userInterface().message(ErrorDescription(error));
    }
}

}  // namespace tarnwick
