#pragma once
// The standard file dialog that every dialog of the program shares for its "..." buttons: the
// caller sets the filter, shows it for opening or saving and reads FileName afterwards. A
// cancelled dialog leaves FileName as it was. Without a starting folder the dialog opens in the
// folder of the last file chosen.

#include "common/dialogs/file_chooser.h"

#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace tarnwick {

class SharedFileDialog {
public:
    explicit SharedFileDialog(std::shared_ptr<FileChooser> chooser = std::make_shared<DialogFileChooser>());

    void setChooser(std::shared_ptr<FileChooser> chooser) { chooser_ = std::move(chooser); }

    // "Description|patterns|..." pairs; patterns are separated by ";".
    const std::string& Filter() const { return filter_; }
    void setFilter(const std::string& filter) { filter_ = filter; }
    // 1-based, the filter chosen first.
    int FilterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    const std::string& FileName() const { return fileName_; }
    void setFileName(const std::string& fileName) { fileName_ = fileName; }
    const std::string& DialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const std::string& title) { dialogTitle_ = title; }
    const std::string& InitDir() const { return initDir_; }
    void setInitDir(const std::string& folder) { initDir_ = folder; }

    // True when the user chose a file, false when he cancelled.
    bool ShowOpen(QWidget* owner = nullptr);
    bool ShowSave(QWidget* owner = nullptr);

private:
    bool show(QWidget* owner, FileRequest::Mode mode);

    std::shared_ptr<FileChooser> chooser_;
    std::string filter_;
    int filterIndex_ = 1;
    std::string fileName_;
    std::string dialogTitle_;
    std::string initDir_;
    std::string lastFolder_;
};

}  // namespace tarnwick
