#include "records/record_browser_tools.h"

#include "records/record_browser_controls.h"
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

QString rowText(const QTableWidget& grid, int row) {
    return GetGridCell(grid, row, 0) + ": " + GetGridCell(grid, row, 1);
}

}  // namespace

RecordBrowserTools::RecordBrowserTools(QWidget& window, const RecordBrowserControls& controls, ProgramContext& context,
                                       std::function<bool()> hasMainImage)
    : QObject(&window),
      controls_(controls),
      context_(context),
      FrameCopy_(&AddPopupFrame(window, "FrameCopy",
                                {{"CopyRecord", "Copy Record"},
                                 {"CopyField", "Copy Text Field"},
                                 {"CopyImage", "Copy Image"},
                                 {"CmdQuit1", "Quit"}})) {
    connect(&controls.CmdCopy(), &QPushButton::clicked, this, [this, hasMainImage = std::move(hasMainImage)] {
        try {
            PopupButton(*FrameCopy_, "CopyImage").setEnabled(hasMainImage());
            PlacePopupFrame(*FrameCopy_, controls_.CmdCopy(), "bottom-lineup");
        } catch (const std::exception& error) {
            FrameCopy_->hide();
            context_.userInterface().message(ErrorDescription(error));
        }
    });
    connect(&PopupButton(*FrameCopy_, "CopyRecord"), &QPushButton::clicked, this,
            [this] { CopyToClipboard("Record"); });
    connect(&PopupButton(*FrameCopy_, "CopyField"), &QPushButton::clicked, this,
            [this] { CopyToClipboard("Text Field"); });
    connect(&PopupButton(*FrameCopy_, "CopyImage"), &QPushButton::clicked, this, [this] { CopyToClipboard("Image"); });
    connect(&PopupButton(*FrameCopy_, "CmdQuit1"), &QPushButton::clicked, FrameCopy_, &QWidget::hide);
}

void RecordBrowserTools::CopyToClipboard(const std::string& what) {
    try {
        QClipboard& clipboard = *QApplication::clipboard();
        if (what == "Record") {
            QStringList lines;
            for (int row = 0; row < controls_.Fg1().rowCount(); ++row) lines << rowText(controls_.Fg1(), row);
            clipboard.clear();
            clipboard.setText(lines.join("\r\n"));
        } else if (what == "Text Field") {
            clipboard.clear();
            // the grid's first row is current until another is picked
            clipboard.setText(rowText(controls_.Fg1(), std::max(controls_.Fg1().currentRow(), 0)));
        } else if (what == "Image") {
            clipboard.clear();
            clipboard.setPixmap(controls_.Image1().pixmap());
        } else {
            return;
        }
        FrameCopy_->hide();
    } catch (const std::exception& error) {
        context_.userInterface().message(ErrorDescription(error));
    }
}

}  // namespace tarnwick
