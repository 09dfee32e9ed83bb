/*
 * Builds two small fixed-size dialogs from positions given in twips and leaves the user's answer
 * in a public string for the caller to read. The extension dialog takes its answer from one edit
 * line when a button is clicked. The image dialog is built in two steps: the constructor lays out
 * an empty frame, then Init must be called with the names to add the radio buttons and fit the
 * frame, the OK button and the window to them.
 */
#include "records/dlg_blob_types.h"

#include "common/framework/form_conventions.h"

#include "automation/vb_text.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace tarnwick {
namespace {

QLabel& addWrappedLabel(QWidget& parent, const QString& text, const TwipRect& place) {
    QLabel& label = addControl<QLabel>(parent, "Label1");
    label.setText(text);
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = label.font();
    font.setPointSizeF(8.25);  // the dialogs' design font size
    label.setFont(font);
    // Font, wrapping and width must all be set before the resize below, because heightForWidth
    // measures the text with them.
    setTwipGeometry(label, place);
    // a font that wraps into one more line than the design's takes the room below
    label.resize(label.width(), std::max(label.height(), label.heightForWidth(label.width())));
    return label;
}

void setTwipSize(QWidget& window, float width, float height) {
    window.setFixedSize(twipsToPixels(width), twipsToPixels(height));
}

}  // namespace

DlgOtherBlobType::DlgOtherBlobType(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgOtherBlobType") {
    setWindowTitle("BLOB Type");
    setTwipSize(*this, 2700, 1695);
    addWrappedLabel(*this, "What would be the extension of file name if  the blob is saved as a file?",
                    {120, 60, 2460, 555});
    Text1_ = &addControl<QLineEdit>(*this, "Text1");
    setTwipGeometry(*Text1_, {120, 660, 2460, 315});
    QPushButton& okButton = addCommandButton(*this, "OKButton", "OK");
    setTwipGeometry(okButton, {240, 1140, 1035, 375});
    okButton.setDefault(true);
    QPushButton& cancelButton = addCommandButton(*this, "CancelButton", "Cancel");
    setTwipGeometry(cancelButton, {1440, 1140, 1035, 375});
    // The text is stored before accept() so that it is ready when the dialog closes. OK on a blank
    // line leaves it empty just as Cancel does, so the string alone does not tell the two apart.
    connect(&okButton, &QPushButton::clicked, this, [this] {
        text = automation::Trim(Text1_->text().toStdString());
        accept();
    });
    connect(&cancelButton, &QPushButton::clicked, this, [this] {
        text.clear();
        reject();
    });
}

DlgChooseImage::DlgChooseImage(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgChooseImage") {
    setWindowTitle("Choose Main Image");
    setTwipSize(*this, 3585, 3600);
    addWrappedLabel(*this,
                    "You have two or more image fields. Please choose one as the main image, which will be "
                    "displayed at the upper-right corner of the browser. The default choice is the first one.",
                    {120, 60, 3345, 1005});
    Frame1_ = &addControl<QGroupBox>(*this, "Frame1");
    setTwipGeometry(*Frame1_, {720, 1080, 2055, 1815});
    OKButton_ = &addCommandButton(*this, "OKButton", "OK");
    setTwipGeometry(*OKButton_, {1080, 3120, 1215, 375});
    OKButton_->setDefault(true);
    connect(OKButton_, &QPushButton::clicked, this, [this] { chooseSelected(); });
}

void DlgChooseImage::Init(const automation::Collection& NameIndexCol) {
    constexpr TwipRect kFirstOption{240, 240, 1695, 255};
    const auto n = static_cast<int>(NameIndexCol.count());
    TwipRect place = kFirstOption;
    for (int i = 0; i < n; ++i) {
        QRadioButton& option = addControl<QRadioButton>(*Frame1_, "");
        option.setObjectName(controlArrayName("Option1", i));
        // The collection counts from 1, the options from 0.
        option.setText(QString::fromStdString(NameIndexCol.item(static_cast<std::size_t>(i) + 1).toString()));
        setTwipGeometry(option, place);
        place.top += place.height;
        Option1_.push_back(&option);
    }
    if (!Option1_.empty()) Option1_.front()->setChecked(true);
    // s is the frame height left over, in twips. With 2 names it is 1815 - 2 * 255 - 2 * 240 =
    // 825: the frame shrinks to 990, the button moves up by 825 and the window loses as much. With
    // 6 names s is -195 and the same steps enlarge the dialog instead.
    const float s = twipGeometry(*Frame1_).height - kFirstOption.height * static_cast<float>(n) - 2 * kFirstOption.top;
    setTwipHeight(*Frame1_, twipGeometry(*Frame1_).height - s);
    TwipRect ok = twipGeometry(*OKButton_);
    ok.top -= s;
    setTwipGeometry(*OKButton_, ok);
    setTwipSize(*this, pixelsToTwips(width()), pixelsToTwips(height()) - s);
}

void DlgChooseImage::chooseSelected() {
    ImageChosen.clear();
    for (QRadioButton* option : Option1_)
        if (option->isChecked()) ImageChosen = option->text().toStdString();
    // The first name stands in when no option is checked or the checked one has an empty caption;
    // without options the answer stays empty.
    if (ImageChosen.empty() && !Option1_.empty()) ImageChosen = Option1_.front()->text().toStdString();
    accept();
}

}  // namespace tarnwick
