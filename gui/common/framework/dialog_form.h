#pragma once
// The program's small dialogs: a fixed border without minimise and maximise buttons (and, for
// some, without a close box), an object name that is the form's name, and, for the dialogs that
// register, an entry in OpenForms from their loading to their unloading. OK and Cancel set ok
// and hide a dialog; its caller reads the public fields and unloads it. The close box and Esc
// cancel.

#include "common/dialogs/file_chooser.h"
#include "common/framework/open_forms.h"

#include <QDialog>

#include <string>

class QCloseEvent;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QSpacerItem;

namespace tarnwick {

class ProgramContext;

// The file filter of workspace files.
inline constexpr const char* kWorkspaceFilter = "(*.zelk)|*.zelk";

class DialogForm : public QDialog {
public:
    enum class CloseBox { Shown, None };

    DialogForm(ProgramContext& context, QWidget* parent, const QString& formName, CloseBox closeBox = CloseBox::Shown);

    // True when the dialog was last ended with OK; false after Cancel, and before either.
    bool ok = false;

    void accept() override;
    void reject() override;

protected:
    ProgramContext& context() const { return context_; }

    // Joins OpenForms under the key, or under the next running number of the form's kind.
    void registerAs(const std::string& key);
    void registerNumbered(OpenForms::NumberPlace place = OpenForms::NumberPlace::BeforeKind);
    // The key the dialog joined OpenForms under; "" when it did not.
    const std::string& formKey() const { return key_; }

    // The dialog keeps the size its layout asks for. Every dialog is at least as wide as its
    // caption needs in the title bar (CaptionBarWidth): a dialog of fixed size grows to it.
    void fixBorder();

    // A "..." button: the shared file dialog with the filter, for opening or saving; the file
    // chosen goes into the box, a cancelled dialog leaves the box as it was.
    void browseInto(QLineEdit& box, const std::string& filter, FileRequest::Mode mode);

    // The row of a file-name dialog: its label, the name box and the "..." button (cmdBrowse),
    // and the row of its OK and Cancel buttons (cmdOK and cmdCancel unless named otherwise),
    // which accept and reject.
    QPushButton& addFileNameRow(QGridLayout& layout, int row, const QString& label, QLineEdit& box);
    void addOkCancel(QGridLayout& layout, int row, const char* okName = "cmdOK", const char* cancelName = "cmdCancel");

    // The close box unloads the window instead of hiding it (the modeless job windows).
    void unloadOnClose() { closeUnloads_ = true; }

    // Leaves OpenForms when the dialog is unloaded (not when it is only closed).
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void holdCaption();

    ProgramContext& context_;
    std::string key_;
    bool closeUnloads_ = false;
    QSpacerItem* captionRoom_ = nullptr;  // owned by the layout
};

}  // namespace tarnwick
