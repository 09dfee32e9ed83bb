#pragma once
// The two key-check windows, one of each for the whole program, modeless and without owner:
// "Tarnwick Check Uniqueness" checks that a table's key columns, optionally filtered, are
// never null and never repeated; "Tarnwick Check Key Mapping" checks that every foreign key of a
// table has its primary key in another. Each is a pane container: the definitions above, the
// offending keys as a text table below. The column editor fills the table boxes. Nothing of
// them is stored.

#include "common/framework/dialog_form.h"

#include "jobs/column_editor_host.h"

#include <string>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace tarnwick {

class PanedWindow;
class Stretchable;

// What both windows share: the panes, the PK boxes, the buttons and the result.
class KeyCheckWindow : public DialogForm, public ColumnEditorHost {
public:
    QWidget& hostWindow() override { return *this; }
    QCheckBox& EditorOn() override { return *EditorOn_; }

    QPlainTextEdit& TxtResult() const { return *TxtResult_; }
    PanedWindow& PWin() const { return *PWin_; }
    Stretchable& InputPane() const { return *InputPane_; }

    // Exit: the window and the column editor hidden; inputs and result kept.
    void reject() override;

protected:
    // heightScale: the input pane's share of the window's height.
    KeyCheckWindow(ProgramContext& context, QWidget* parent, const char* formName, const char* caption,
                   float heightScale, bool withForeignKey);

    // The trimmed table box, with " on " and the trimmed filter when there is one.
    static std::string Definition(const QLineEdit& table, const QLineEdit& filter);
    // " Pk not defined" in the message window when the PK table box is blank.
    bool PkTableGiven();
    // The check's text into the result box; a failure shown, the box kept.
    template <typename Check>
    void runCheck(Check&& check);
    virtual void CmdCheckKey_Click() = 0;
    // The order in which Exit hides the window and the column editor.
    virtual bool hidesEditorFirst() const = 0;

    QLineEdit* TxtFkTable_ = nullptr;
    QLineEdit* TxtFkFilter_ = nullptr;
    QLineEdit* TxtPkTable_;
    QLineEdit* TxtPkFilter_;

private:
    void buildInputPane(float heightScale, bool withForeignKey);
    void EditorOn_Click();
    void hideColumnEditor();
    void CmdSavaKeyTask_Click();

    PanedWindow* PWin_;
    Stretchable* InputPane_;
    QCheckBox* EditorOn_;
    QPlainTextEdit* TxtResult_;
};

class DlgCheckKey : public KeyCheckWindow {
public:
    DlgCheckKey(ProgramContext& context, QWidget* parent);
    Kind hostKind() const override { return Kind::CheckKey; }

protected:
    void CmdCheckKey_Click() override;
    bool hidesEditorFirst() const override { return false; }
};

class DlgCheckMapping : public KeyCheckWindow {
public:
    DlgCheckMapping(ProgramContext& context, QWidget* parent);
    Kind hostKind() const override { return Kind::CheckMapping; }

protected:
    void CmdCheckKey_Click() override;
    bool hidesEditorFirst() const override { return true; }
};

}  // namespace tarnwick
