/*
 * Copies the stored settings into one FileRequest, lets the exchangeable chooser answer it and
 * keeps the result for the next run. ShowOpen and ShowSave differ only in the mode, which also
 * picks the title used when none is set.
 */
#include "common/dialogs/shared_file_dialog.h"

#include <QFileInfo>

namespace tarnwick {

SharedFileDialog::SharedFileDialog(std::shared_ptr<FileChooser> chooser) : chooser_(std::move(chooser)) {}

bool SharedFileDialog::ShowOpen(QWidget* owner) { return show(owner, FileRequest::Mode::Open); }

bool SharedFileDialog::ShowSave(QWidget* owner) { return show(owner, FileRequest::Mode::Save); }

bool SharedFileDialog::show(QWidget* owner, FileRequest::Mode mode) {
    FileRequest request;
    request.mode = mode;
    const bool open = mode == FileRequest::Mode::Open;
    request.title = QString::fromStdString(dialogTitle_.empty() ? (open ? "Open" : "Save As") : dialogTitle_);
    request.folder = QString::fromStdString(initDir_.empty() ? lastFolder_ : initDir_);
    request.fileName = QString::fromStdString(fileName_);
    request.filters = qtFileFilters(filter_);
    // The index held here counts from 1 and the request's from 0, so the initial 1 becomes 0.
    request.selectedFilter = filterIndex_ - 1;
    const std::optional<QString> chosen = chooser_->choose(owner, request);
    if (!chosen) return false;
    fileName_ = chosen->toStdString();
    lastFolder_ = QFileInfo(*chosen).absolutePath().toStdString();
    return true;
}

}  // namespace tarnwick
