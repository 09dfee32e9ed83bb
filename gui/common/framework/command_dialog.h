#pragma once
// A dialog loaded for one command and unloaded at its end, whichever way the command ends.

#include "common/framework/form_conventions.h"

#include <QPointer>

class QWidget;

namespace tarnwick {

class ProgramContext;

template <typename Dialog>
class CommandDialog {
public:
    CommandDialog(ProgramContext& context, QWidget* owner) : dialog_(new Dialog(context, owner)) {}
    // A dialog that another command step loaded (none for none).
    explicit CommandDialog(Dialog* loaded) : dialog_(loaded) {}
    ~CommandDialog() {
        if (dialog_) Unload(*dialog_);
    }
    CommandDialog(const CommandDialog&) = delete;
    CommandDialog& operator=(const CommandDialog&) = delete;
    Dialog* operator->() const { return dialog_; }
    Dialog& operator*() const { return *dialog_; }
    explicit operator bool() const { return !dialog_.isNull(); }

private:
    QPointer<Dialog> dialog_;
};

}  // namespace tarnwick
