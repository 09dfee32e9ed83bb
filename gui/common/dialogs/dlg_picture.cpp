/*
 * Lays out the picture window at fixed twip positions and copies its picture to the clipboard. The
 * constructor places the label, the line and the buttons, then records the label's size before a
 * caller can change it.
 */
#include "common/dialogs/dlg_picture.h"

#include "common/framework/placed_controls.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace tarnwick {
namespace {

// The area ends at 120 + 4095 = 4215 twips, so the line starts at 4275 and ends at 4305, above the
// buttons at 4380.
constexpr TwipRect kImageArea{120, 120, 5895, 4095};
constexpr float kDialogWidth = 6120;
constexpr float kDialogHeight = 4920;
constexpr float kButtonTop = 4380;
constexpr float kButtonHeight = 375;

}  // namespace

DlgPicture::DlgPicture(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgPicture") {
    setWindowTitle("Image Field Display");
    setFixedSize(twipsToPixels(kDialogWidth), twipsToPixels(kDialogHeight));
    Image1_ = new QLabel(this);
    Image1_->setObjectName("Image1");
    Image1_->setScaledContents(true);
    setTwipGeometry(*Image1_, kImageArea);
    auto* line = new QFrame(this);
    line->setObjectName("Line1");
    line->setFrameShape(QFrame::HLine);
    setTwipGeometry(*line, {0, kImageArea.bottom() + 60, kDialogWidth, 30});
    QPushButton& copy = placedButton(*this, "CopyCmd", "Copy To Clipboard", {1200, kButtonTop, 1800, kButtonHeight});
    QPushButton& exit = placedButton(*this, "OKButton", "Exit", {3360, kButtonTop, 1215, kButtonHeight});
    connect(&copy, &QPushButton::clicked, this, [this] { copyToClipboard(); });
    connect(&exit, &QPushButton::clicked, this, &QDialog::hide);
    // Read back from the placed label, not taken from kImageArea; the casts drop any fraction of a
    // twip.
    const TwipRect loaded = twipGeometry(*Image1_);
    imgWidth = static_cast<int>(loaded.width);
    imgHeight = static_cast<int>(loaded.height);
    registerAs("DlgPicture");
}

void DlgPicture::copyToClipboard() {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    // The label scales only when it paints, so the clipboard gets the picture in its own size, not
    // the fitted one.
    clipboard->setPixmap(Image1_->pixmap());
}

}  // namespace tarnwick
