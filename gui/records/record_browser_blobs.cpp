// The record browser's BLOB/CLOB area: the type frame in which the user says what each long
// field holds, the main image shown in the window, the long-field list, and showing one long
// cell of the current record by what it holds.
#include "records/dlg_do_zo_doreri.h"

#include "records/blob_launch.h"
#include "records/dlg_blob_types.h"

#include "common/helpers/file_helpers.h"
#include "common/framework/form_conventions.h"
#include "common/results/long_value_display.h"
#include "common/framework/program_context.h"
#include "common/results/result_cells.h"
#include "common/framework/shared_procedures.h"
#include "controls/draggable_text.h"
#include "controls/scrolled_window.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <map>

namespace tarnwick {
namespace {

constexpr int kIconKeyRole = Qt::UserRole + 1;
constexpr std::int32_t kFieldIsNull = 1002;
const char* const kTypeWords[] = {"image", "text", "sound", "movie", "other"};

// The small icon of a type word: its initial on a coloured tile, greyed for "...Null".
QIcon typeIcon(const QString& key) {
    const bool null = key.endsWith("Null");
    const QString word = null ? key.chopped(4) : key;
    static const std::map<QString, QColor> colours{{"image", QColor(0x2e, 0x8b, 0x57)}, {"text", QColor(0x46, 0x82, 0xb4)},
                                                  {"sound", QColor(0xda, 0xa5, 0x20)}, {"movie", QColor(0x8b, 0x45, 0x13)},
                                                  {"other", QColor(0x70, 0x70, 0x70)}};
    const auto colour = colours.find(word);
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setBrush(null ? QColor(Qt::lightGray) : colour == colours.end() ? QColor(Qt::gray) : colour->second);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(picture.rect().adjusted(1, 1, -1, -1), 3, 3);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, word.left(1).toUpper());
    return QIcon(picture);
}

// The placeholder of the image frame: an empty picture frame.
QPixmap placeholderPicture(int width, int height) {
    QPixmap picture(width, height);
    picture.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter painter(&picture);
    painter.setPen(QColor(0xa0, 0xa0, 0xa0));
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.drawText(picture.rect(), Qt::AlignCenter, "no image");
    return picture;
}

void setIconKey(QListWidgetItem& item, const QString& key) {
    item.setData(kIconKeyRole, key);
    item.setIcon(typeIcon(key));
}

[[noreturn]] void raiseFieldIsNull() {
    throw automation::EngineError(kFieldIsNull, kProgramErrorSource, "Field is NULL");
}

bool isFieldNull(const std::exception& error) {
    const auto* engineError = dynamic_cast<const automation::EngineError*>(&error);
    return engineError && engineError->number() == kFieldIsNull;
}

}  // namespace

QString DlgDoZoDoreri::iconKey(const QListWidgetItem& item) { return item.data(kIconKeyRole).toString(); }

void DlgDoZoDoreri::buildBlobArea() {
    LongVarFrame_ = &addControl<QGroupBox>(*this, "LongVarFrame");
    LongVarFrame_->setTitle("Select LongVar Type");
    setTwipGeometry(*LongVarFrame_, {3960, 0, 3495, 3255});
    LongVarScrollWin_ = &addControl<ScrolledWindow>(*LongVarFrame_, "LongVarScrollWin");
    setTwipGeometry(*LongVarScrollWin_, {120, 300, 3195, 2295});
    for (int i = 0; i < kTypeRows; ++i) {
        auto& name = addControl<QLineEdit>(*LongVarScrollWin_, "");
        name.setObjectName(controlArrayName("LongVarName", i));
        name.setText("Text1");
        setTwipGeometry(name, {0, 360.0F * static_cast<float>(i), 1575, 315});
        auto& type = addControl<QComboBox>(*LongVarScrollWin_, "");
        type.setObjectName(controlArrayName("LongVarType", i));
        setTwipGeometry(type, {1560, 360.0F * static_cast<float>(i), 1575, 315});
        connect(&type, &QComboBox::activated, this, [this, i] { LongVarType_Click(i); });
        LongVarName_.push_back(&name);
        LongVarType_.push_back(&type);
    }
    setBackColor(*LongVarName_.front(), palette().color(QPalette::Button));
    cmdLonVarOK_ = &addCommandButton(*LongVarFrame_, "cmdLonVarOK", "OK");
    setTwipGeometry(*cmdLonVarOK_, {1320, 2760, 975, 375});
    cmdLongVarCancel_ = &addCommandButton(*LongVarFrame_, "cmdLongVarCancel", "Cancel");
    setTwipGeometry(*cmdLongVarCancel_, {2400, 2760, 975, 375});
    connect(cmdLonVarOK_, &QPushButton::clicked, this, [this] { cmdLonVarOK_Click(); });
    connect(cmdLongVarCancel_, &QPushButton::clicked, this, [this] { cmdLongVarCancel_Click(); });

    ImageFrame_ = &addControl<QGroupBox>(*this, "ImageFrame");
    ImageFrame_->setTitle("Frame1");
    setTwipGeometry(*ImageFrame_, {3960, 0, 3495, 4095});
    Image1_ = &addControl<QLabel>(*ImageFrame_, "Image1");
    setTwipGeometry(*Image1_, {120, 240, 3255, 3735});
    Image1_->setPixmap(placeholderPicture(Image1_->width(), Image1_->height()));
    cmdSwitch_ = &addCommandButton(*this, "cmdSwitch", "Image On Top");
    cmdSwitch_->setToolTip("place image above text");
    setTwipGeometry(*cmdSwitch_, {2640, 2400, 1215, 375});
    connect(cmdSwitch_, &QPushButton::clicked, this, [this] { cmdSwitch_Click(); });
    const QString caption = cmdSwitch_->text();
    cmdSwitch_->setText("Text On Top");  // the wider of its two captions
    KeepCaptionWhole(*cmdSwitch_);
    cmdSwitch_->setText(caption);

    connect(LongVarListView_, &QListWidget::itemClicked, this, [this] { LongVarListView_Click(); });
}

void DlgDoZoDoreri::FillBlobTypeRows(const automation::Collection& names) {
    const auto n = static_cast<int>(names.count());
    if (n > kTypeRows)
        context().userInterface().message("There are " + std::to_string(n) +
                                          " BLOB/CLOB Fields, only the first 6 are considered.");
    for (QComboBox* type : LongVarType_) {
        type->clear();
        for (const char* word : kTypeWords) type->addItem(word);
        type->setCurrentIndex(-1);
    }
    const int shown = std::min(n, kTypeRows);
    float top = 0;
    for (int i = 0; i < kTypeRows; ++i) {
        QLineEdit& name = *LongVarName_[static_cast<std::size_t>(i)];
        QComboBox& type = *LongVarType_[static_cast<std::size_t>(i)];
        const bool used = i < shown;
        if (used) {
            name.setText(QString::fromStdString(names.item(static_cast<std::size_t>(i) + 1).toString()));
            name.setReadOnly(true);
            if (i > 0) setBackColor(name, backColor(*LongVarName_.front()));
        }
        const float rowTop = used ? top : 0;
        setTwipGeometry(name, {0, rowTop, twipGeometry(name).width, twipGeometry(name).height});
        setTwipGeometry(type, {1560, rowTop, twipGeometry(type).width, twipGeometry(type).height});
        name.setVisible(used);
        type.setVisible(used);
        if (used) top += twipGeometry(name).height;
    }
    const float h = twipGeometry(*LongVarName_.front()).height;
    const float rows = n == 1 ? 1.3F : n <= 5 ? static_cast<float>(n) * 1.1F : kTypeRows * 1.05F;
    setTwipHeight(*LongVarScrollWin_, h * rows + twipGeometry(*LongVarName_.front()).top);
    LongVarScrollWin_->Refresh();
}

void DlgDoZoDoreri::LongVarType_Click(int row) {
    if (LongVarType_[static_cast<std::size_t>(row)]->currentText() != "other") return;
    DlgOtherBlobType dialog(context(), this);
    dialog.exec();
    RowExtensions[static_cast<std::size_t>(row)] = dialog.ok ? dialog.text : std::string();
}

void DlgDoZoDoreri::cmdLongVarCancel_Click() {
    for (int i = 0; i < kTypeRows && LongVarName_[static_cast<std::size_t>(i)]->isVisibleTo(this); ++i)
        LongVarType_[static_cast<std::size_t>(i)]->setCurrentIndex(-1);
}

void DlgDoZoDoreri::cmdLonVarOK_Click() {
    BlobTypes_.clear();
    FieldExtensions.clear();
    LongVarListView_->clear();
    automation::Collection images;
    int counted = 0;
    int typed = 0;
    for (int i = 0; i < kTypeRows && LongVarName_[static_cast<std::size_t>(i)]->isVisibleTo(this); ++i) {
        ++counted;
        const std::string type = automation::Trim(LongVarType_[static_cast<std::size_t>(i)]->currentText().toStdString());
        if (type.empty()) continue;
        const std::string name = LongVarName_[static_cast<std::size_t>(i)]->text().toStdString();
        auto* item = new QListWidgetItem(QString::fromStdString(name), LongVarListView_);
        setIconKey(*item, QString::fromStdString(automation::LCase(type)));
        if (type == "other") FieldExtensions.add(automation::Variant(RowExtensions[static_cast<std::size_t>(i)]), name);
        BlobTypes_.add(automation::Variant(type), name);
        if (automation::LCase(type) == "image") images.add(automation::Variant(name));
        ++typed;
    }
    if (typed < counted) {
        const int u = counted - typed;
        const std::string question = std::string("The ") + (u == 1 ? "type" : "types") + " of " + std::to_string(u) +
                                     (u == 1 ? " blob field is" : " blob fields are") +
                                     " not given yet. A Blob filed of unknown type will not show up in the browser. "
                                     "Is this OK?";
        if (context().userInterface().question(question, {}, ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes) return;
    }
    try {
        if (images.count() >= 2) {
            DlgChooseImage chooser(context(), this);
            chooser.Init(images);
            chooser.exec();
            MainImageField_ = chooser.ImageChosen;
        } else {
            MainImageField_ = images.empty() ? std::string() : images.item(1).toString();
        }
        if (!MainImageField_.empty()) ImageFrame_->setTitle(QString::fromStdString(MainImageField_));
        LongVarFrame_->hide();
        if (!MainImageField_.empty()) {
            ImageFrame_->show();
            cmdSwitch_->show();
        }
        MarkNullBlobItems();
        ShowBlobField(MainImageField_, true);
    } catch (const std::exception& error) {
        showDefaultPicture();
        showFailure(error, MainImageField_);
    }
}

void DlgDoZoDoreri::MarkNullBlobItems() {
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < LongVarListView_->count(); ++i) {
        QListWidgetItem& item = *LongVarListView_->item(i);
        const automation::Variant value = BrowseRecordset->fields().item(item.text().toStdString()).value();
        const bool empty = value.isNull() || value.isEmpty() || value.toString().empty();
        const QString key = iconKey(item);
        if (empty && !key.endsWith("Null")) {
            setIconKey(item, key + "Null");
            item.setForeground(grey);
        } else if (!empty && key.endsWith("Null")) {
            setIconKey(item, key.chopped(4));
            item.setForeground(LongVarListView_->palette().color(QPalette::Text));
        }
    }
}

void DlgDoZoDoreri::LongVarListView_Click() {
    QListWidgetItem* item = LongVarListView_->currentItem();
    if (!item) return;
    if (iconKey(*item).endsWith("Null")) {
        item->setSelected(false);
        return;
    }
    const std::string name = item->text().toStdString();
    try {
        ShowBlobField(name, false);
    } catch (const std::exception& error) {
        showFailure(error, name);
    }
}

void DlgDoZoDoreri::ShowBlobField(const std::string& name, bool isDefaultImage) {
    if (name.empty() || !LongFieldNumbers || !LongFieldNumbers->contains(name)) return;
    const std::int64_t field = LongFieldNumbers->item(name).toInt64();
    const std::int64_t record = BrowseRecordset->bookmark().toInt64();
    std::string type = BlobTypes_.contains(name) ? BlobTypes_.item(name).toString() : std::string();
    if (type == "text") TextSource = name;
    if (type == "other") {
        type = FieldExtensions.contains(name) ? automation::Trim(FieldExtensions.item(name).toString()) : std::string();
        if (type.empty()) {
            context().userInterface().message("Blob type is not specified.");
            return;
        }
    }
    ShowBlob(record, field, type, isDefaultImage);
}

void DlgDoZoDoreri::ShowBlob(std::int64_t blobRow, std::int64_t blobCol, const std::string& blobtype,
                             bool isDefaultImage) {
    if (blobRow == 0 || blobCol == 0) return;
    if (blobtype == "text" ? !LongTextGroup : !BlobGroup) return;
    const std::string key = CellKey(blobRow, static_cast<std::size_t>(blobCol));
    if (blobtype == "text") {
        DragText1_->setText(QString::fromStdString(GetLongText(key)));
    } else if (blobtype == "image" && isDefaultImage) {
        Image1_->resize(ImageHomeWidth, ImageHomeHeight);
        int width = Image1_->width();
        int height = Image1_->height();
        ShowPictureFitted(GetBlobFile(key), *Image1_, width, height);
    } else {
        const std::string path = GetBlobFile(key);
        ShowMultimedia(automation::ByteArray(path.begin(), path.end()), blobtype);
    }
}

void DlgDoZoDoreri::ShowMultimedia(const automation::ByteArray& bname, const std::string& typ) {
    OpenBlobFile(ByteArrayToText(bname), typ);
}

std::string DlgDoZoDoreri::GetBlobFile(const std::string& key) const {
    if (!BlobGroup || !BlobGroup->contains(key)) raiseFieldIsNull();
    return BlobGroup->item(key).toString();
}

std::string DlgDoZoDoreri::GetLongText(const std::string& key) const {
    if (!LongTextGroup || !LongTextGroup->contains(key)) raiseFieldIsNull();
    return LongTextGroup->item(key).toString();
}

void DlgDoZoDoreri::showFailure(const std::exception& error, const std::string& fieldName) {
    context().userInterface().message(isFieldNull(error) ? fieldName + " is invalid or NULL" : ErrorDescription(error));
}

void DlgDoZoDoreri::showDefaultPicture() {
    Image1_->setScaledContents(false);
    Image1_->resize(ImageHomeWidth, ImageHomeHeight);
    Image1_->setPixmap(DefaultPicture);
    Image1_->show();
}

void DlgDoZoDoreri::cmdSwitch_Click() {
    ImageOnTop = !ImageOnTop;
    if (ImageOnTop) {
        ImageFrame_->raise();
        cmdSwitch_->setText("Text On Top");
        cmdSwitch_->setToolTip("place text above image");
    } else {
        ImageFrame_->lower();
        cmdSwitch_->setText("Image On Top");
        cmdSwitch_->setToolTip("place image above text");
    }
}

}  // namespace tarnwick
