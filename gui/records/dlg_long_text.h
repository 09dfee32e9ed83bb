#pragma once
// "CLOB Text Display": one long text shown whole, in an unwrapped view (Text1, scrolling
// sideways) or a word-wrapped one (Text2), with a button that copies Text1's text to the
// clipboard. The program keeps one such window: "Exit" only hides it, and the next text is
// shown in the view the user last chose; the close box unloads it.

#include "common/framework/dialog_form.h"

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace tarnwick {

class DlgLongText : public DialogForm {
public:
    DlgLongText(ProgramContext& context, QWidget* parent);

    QPlainTextEdit& Text1() const { return *Text1_; }
    QPlainTextEdit& Text2() const { return *Text2_; }
    QPushButton& WordWrapCmd() const { return *WordWrapCmd_; }

    // Copies Text1's text into Text2 and repaints.
    void DoRefresh();
    // The text into Text1, DoRefresh, and the window shown modeless.
    void showText(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void WordWrapCmd_Click();
    void CopyCmd_Click();

    QFrame* Frame1_;
    QPlainTextEdit* Text1_;
    QPlainTextEdit* Text2_;
    QPushButton* WordWrapCmd_;
};

}  // namespace tarnwick
