/*
 * Builds a fixed-size help dialog with a static text in a read-only box above an OK button. The
 * constructor creates the controls and lays them out at the base height, while ShowMode is still
 * empty. The caller may then set ShowMode, and the first show event repeats the layout with the
 * height that mode asks for.
 */
#include "records/dlg_drag_help.h"

#include "common/framework/form_conventions.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

// The layout in twips. kTallerBy goes onto the text height, the button's top and the window height
// alike, so the gaps stay as they are: the taller dialog has a text box of 5055, its button at
// 5280 and a window height of 5745.
constexpr float kWidth = 4530;
constexpr float kHeight = 4785;
constexpr float kTextHeight = 4095;
constexpr float kOkTop = 4320;
constexpr float kTallerBy = 960;

}  // namespace

// The lines are read as Latin-1, so a character outside that set would come out wrong.
QString DlgDragHelp::HelpText() {
    static const char* const lines[] = {
        "This textbox with adjustable position and size, is ",
        "to show large text from any regular field and ",
        "CLOB.",
        "",
        "   To show a regular field, click the corresponding ",
        "value.",
        "   To show a CLOB field, click the corresponding ",
        "icon.",
        "   To relocate, press mouse button and drag the ",
        "textbox while holding mouse down.",
        "   To resize, drag any of the four sides (dark ",
        "shaded boundary around it) or drag the small dark ",
        "blue dot at its bottom-right corner.",
        "",
        "A group of buttons are provided for you to ",
        "   disable and enable drag",
        "   hide or show the draggable textbox. when it is ",
        "hidden mouse click will send text to window's ",
        "notepad.  ",
        "   make the control return to its starting position.",
        "",
        "The draggable textbox is linked to current field by ",
        "default. When field switch occurs, the content of ",
        "the textbox changes. This link can be turned ",
        "on/off for text editing.",
    };
    QString text;
    for (const char* line : lines) text += QString::fromLatin1(line) + "\r\n";
    return text;
}

DlgDragHelp::DlgDragHelp(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgDragHelp") {
    setWindowTitle("How to Use the Draggable Textbox");
    Text1_ = &addControl<QPlainTextEdit>(*this, "Text1");
    Text1_->setPlainText(HelpText().replace("\r\n", "\n"));  // the text box breaks lines at LF
    Text1_->setReadOnly(true);
    setBackColor(*Text1_, palette().color(QPalette::Button));
    QFont bold("MS Sans Serif");
    bold.setPointSizeF(7);  // the lines as written, unbroken, in the box's width
    bold.setBold(true);
    Text1_->setFont(bold);
    Text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    OKButton_ = &addCommandButton(*this, "OKButton", "OK");
    connect(OKButton_, &QPushButton::clicked, this, &QDialog::accept);
    layOut();
}

void DlgDragHelp::layOut() {
    const float taller = ShowMode == "RuZuzad" ? kTallerBy : 0;
    setTwipGeometry(*Text1_, {120, 120, 4335, kTextHeight + taller});
    setTwipGeometry(*OKButton_, {3000, kOkTop + taller, 1215, 375});
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(kHeight + taller));
}

void DlgDragHelp::showEvent(QShowEvent* event) {
    // Only the first show repeats the layout; a ShowMode changed after that has no effect on the
    // size.
    if (!laidOut_) {
        laidOut_ = true;
        layOut();
    }
    DialogForm::showEvent(event);
}

}  // namespace tarnwick
