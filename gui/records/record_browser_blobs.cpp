// The record browser's BLOB/CLOB area: the type frame in which the user says what each long
// field holds, the main image shown in the window, the long-field list, and showing one long
// cell of the current record by what it holds.
#include "records/dlg_do_zo_doreri.h"

#include "core/records/blob_launch.h"
#include "records/dlg_blob_types.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/file_helpers.h"
#include "common/results/long_value_display.h"
#include "common/results/result_cells.h"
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

// The key, such as "image" or "imageNull", is stored on the list item beside its icon, because a
// type cannot be read back from a picture.
constexpr int kIconKeyRole = Qt::UserRole + 1;
// Error number by which a NULL cell is told from other failures; raiseFieldIsNull and isFieldNull
// must agree on it.
constexpr std::int32_t kFieldIsNull = 1002;
const char* const kTypeWords[] = {"image", "text", "sound", "movie", "other"};

// The small icon of a type word: its initial on a coloured tile, greyed for "...Null".
QIcon typeIcon(const QString& key) {
    // "imageNull" loses its last four characters and is drawn as a grey tile with the letter I;
    // plain "image" gets its own colour.
    const bool null = key.endsWith("Null");
    const QString word = null ? key.chopped(4) : key;
    static const std::map<QString, QColor> colours{{"image", QColor(0x2e, 0x8b, 0x57)},
                                                   {"text", QColor(0x46, 0x82, 0xb4)},
                                                   {"sound", QColor(0xda, 0xa5, 0x20)},
                                                   {"movie", QColor(0x8b, 0x45, 0x13)},
                                                   {"other", QColor(0x70, 0x70, 0x70)}};
    const auto colour = colours.find(word);
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The map lookup may fail: a word without a colour gets plain grey, and NULL takes precedence
    // over both.
    painter.setBrush(null ? QColor(Qt::lightGray) : colour == colours.end() ? QColor(Qt::gray) : colour->second);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(picture.rect().adjusted(1, 1, -1, -1), 3, 3);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, word.left(1).toUpper());
    return QIcon(picture);
}

// Sets key and icon together so that they cannot disagree; type changes should go through here.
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

// Fills one row per long field, stacked from the top, and hides the rest. The used rows run from 0
// without gaps, which lets the other methods stop at the first row that is not visible.
void DlgDoZoDoreri::FillBlobTypeRows(const automation::Collection& names) {
    const auto n = static_cast<int>(names.count());
    if (n > kTypeRows)
        context().userInterface().message("There are " + std::to_string(n) +
                                          " BLOB/CLOB Fields, only the first 6 are considered.");
    for (int i = 0; i < kTypeRows; ++i) {
        QComboBox& type = controls_->LongVarType(i);
        type.clear();
        for (const char* word : kTypeWords) type.addItem(word);
        // Index -1 leaves the box without a choice, so an untouched row reads as empty text and
        // counts as not typed.
        type.setCurrentIndex(-1);
    }
    const int shown = std::min(n, kTypeRows);
    float top = 0;
    for (int i = 0; i < kTypeRows; ++i) {
        QLineEdit& name = controls_->LongVarName(i);
        QComboBox& type = controls_->LongVarType(i);
        const bool used = i < shown;
        if (used) {
            // The collection counts from 1, the rows from 0.
            name.setText(QString::fromStdString(names.item(static_cast<std::size_t>(i) + 1).toString()));
            name.setReadOnly(true);
            if (i > 0) setBackColor(name, backColor(controls_->LongVarName(0)));
        }
        const float rowTop = used ? top : 0;
        setTwipGeometry(name, {0, rowTop, twipGeometry(name).width, twipGeometry(name).height});
        setTwipGeometry(type, {1560, rowTop, twipGeometry(type).width, twipGeometry(type).height});
        name.setVisible(used);
        type.setVisible(used);
        if (used) top += twipGeometry(name).height;
    }
    const float h = twipGeometry(controls_->LongVarName(0)).height;
    // The window is given a little more than the rows need: one name gets 1.3 row heights, three
    // get 3.3. Beyond five the factor no longer grows with n, as the number of rows is fixed.
    const float rows = n == 1 ? 1.3F : n <= 5 ? static_cast<float>(n) * 1.1F : kTypeRows * 1.05F;
    setTwipHeight(controls_->LongVarScrollWin(), h * rows + twipGeometry(controls_->LongVarName(0)).top);
    controls_->LongVarScrollWin().Refresh();
}

void DlgDoZoDoreri::LongVarType_Click(int row) {
    if (controls_->LongVarType(row).currentText() != "other") return;
    DlgOtherBlobType dialog(context(), this);
    dialog.exec();
    // Leaving the dialog without OK stores an empty text and so drops an extension given earlier.
    // Entries of rows later set to another type may stay, since OK reads them only for "other".
    RowExtensions[static_cast<std::size_t>(row)] = dialog.ok ? dialog.text : std::string();
}

void DlgDoZoDoreri::cmdLongVarCancel_Click() {
    // isVisibleTo(this) asks whether the row would show if the dialog did, so the result does not
    // depend on the dialog being on screen.
    for (int i = 0; i < kTypeRows && controls_->LongVarName(i).isVisibleTo(this); ++i)
        controls_->LongVarType(i).setCurrentIndex(-1);
}

// Turns the rows into the list items, the type of each field and the extensions for "other", then
// picks the main image and shows it. The containers are cleared first, so a second OK replaces the
// earlier choice rather than adding to it.
void DlgDoZoDoreri::cmdLonVarOK_Click() {
    BlobTypes_.clear();
    FieldExtensions.clear();
    controls_->LongVarListView().clear();
    automation::Collection images;
    int counted = 0;
    int typed = 0;
    for (int i = 0; i < kTypeRows && controls_->LongVarName(i).isVisibleTo(this); ++i) {
        ++counted;
        const std::string type = automation::Trim(controls_->LongVarType(i).currentText().toStdString());
        // The row has been counted but not typed; the difference between the two numbers leads to
        // the question below.
        if (type.empty()) continue;
        const std::string name = controls_->LongVarName(i).text().toStdString();
        // Passing the list as parent both adds the item and gives the list ownership of it.
        auto* item = new QListWidgetItem(QString::fromStdString(name), &controls_->LongVarListView());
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
        // Any answer but Yes leaves the type frame open for more input. What has been collected so
        // far is cleared by the next OK.
        if (context().userInterface().question(question, {}, ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes)
            return;
    }
    try {
        // With two or more images the user chooses the main one; a single image is taken without
        // asking, and with none the name stays empty.
        if (images.count() >= 2) {
            DlgChooseImage chooser(context(), this);
            chooser.Init(images);
            chooser.exec();
            MainImageField_ = chooser.ImageChosen;
        } else {
            MainImageField_ = images.empty() ? std::string() : images.item(1).toString();
        }
        if (!MainImageField_.empty()) controls_->ImageFrame().setTitle(QString::fromStdString(MainImageField_));
        controls_->LongVarFrame().hide();
        if (!MainImageField_.empty()) {
            controls_->ImageFrame().show();
            controls_->cmdSwitch().show();
        }
        // The marks are set before the image is shown, so the list is already right if showing the
        // picture fails.
        MarkNullBlobItems();
        showMainImage();
    } catch (const std::exception& error) {
        showDefaultPicture();
        showFailure(error, MainImageField_);
    }
}

// Matches the marks in the list to the current record of BrowseRecordset, in both directions: a
// field greyed for one record becomes normal when another has a value. It depends on the record
// position, so the marks hold only for the record it was run on.
void DlgDoZoDoreri::MarkNullBlobItems() {
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < controls_->LongVarListView().count(); ++i) {
        QListWidgetItem& item = *controls_->LongVarListView().item(i);
        const automation::Variant value = BrowseRecordset->fields().item(item.text().toStdString()).value();
        // An empty string counts as no value, just like NULL.
        const bool empty = value.isNull() || value.isEmpty() || value.toString().empty();
        const QString key = iconKey(item);
        // The key is changed only when the state differs, so "Null" is never appended twice and
        // repeated calls are harmless.
        if (empty && !key.endsWith("Null")) {
            setIconKey(item, key + "Null");
            item.setForeground(grey);
        } else if (!empty && key.endsWith("Null")) {
            setIconKey(item, key.chopped(4));
            item.setForeground(controls_->LongVarListView().palette().color(QPalette::Text));
        }
    }
}

void DlgDoZoDoreri::LongVarListView_Click() {
    QListWidgetItem* item = controls_->LongVarListView().currentItem();
    if (!item) return;
    if (iconKey(*item).endsWith("Null")) {
        // A greyed item has nothing to show, so its selection is taken back and the click ends
        // here.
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

// Translates a field name into a cell, its record and field number, and a type, then hands over to
// ShowBlob. An empty name or one that is not a long field is ignored without a message, which
// covers a browser without a main image.
void DlgDoZoDoreri::ShowBlobField(const std::string& name, bool isDefaultImage) {
    if (name.empty() || !LongFieldNumbers || !LongFieldNumbers->contains(name)) return;
    const std::int64_t field = LongFieldNumbers->item(name).toInt64();
    // The bookmark serves as the record number, the first half of the key under which the cell's
    // content is stored.
    const std::int64_t record = BrowseRecordset->bookmark().toInt64();
    std::string type = BlobTypes_.contains(name) ? BlobTypes_.item(name).toString() : std::string();
    if (type == "text") TextSource = name;
    if (type == "other") {
        // For "other" the extension the user gave takes the place of the type from here on;
        // without one the cell cannot be opened.
        type = FieldExtensions.contains(name) ? automation::Trim(FieldExtensions.item(name).toString()) : std::string();
        if (type.empty()) {
            context().userInterface().message("Blob type is not specified.");
            return;
        }
    }
    ShowBlob(record, field, type, isDefaultImage);
}

// Three ways to show a cell: text goes into the text box, the main image into the picture area,
// and the rest, including images picked from the list, is opened as a file by ShowMultimedia.
void DlgDoZoDoreri::ShowBlob(std::int64_t blobRow, std::int64_t blobCol, const std::string& blobtype,
                             bool isDefaultImage) {
    // Zero stands for no record or no field, so there is no cell to show.
    if (blobRow == 0 || blobCol == 0) return;
    // Text is looked up in LongTextGroup and the other types in BlobGroup; only the group that is
    // needed has to exist.
    if (blobtype == "text" ? !LongTextGroup : !BlobGroup) return;
    const std::string key = CellKey(blobRow, static_cast<std::size_t>(blobCol));
    if (blobtype == "text") {
        // a NULL text leaves the box empty, as a NULL value of an ordinary field does
        const bool null = !LongTextGroup->contains(key);
        controls_->DragText1().setText(null ? QString() : QString::fromStdString(GetLongText(key)));
    } else if (blobtype == "image" && isDefaultImage) {
        // Back to the home size first, so the fitting starts from the full area and not from the
        // size an earlier picture left behind.
        controls_->Image1().resize(ImageHomeWidth, ImageHomeHeight);
        int width = controls_->Image1().width();
        int height = controls_->Image1().height();
        ShowPictureFitted(GetBlobFile(key), controls_->Image1(), width, height);
    } else {
        const std::string path = GetBlobFile(key);
        ShowMultimedia(automation::ByteArray(path.begin(), path.end()), blobtype);
    }
}

void DlgDoZoDoreri::ShowMultimedia(const automation::ByteArray& bname, const std::string& typ) {
    OpenBlobFile(ByteArrayToText(bname), typ);
}

std::string DlgDoZoDoreri::GetBlobFile(const std::string& key) const {
    // A cell without an entry is reported as NULL by an error, which showFailure turns into a
    // message with the field's name and showMainImage into the placeholder.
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

// A record whose main image is NULL shows the placeholder ("no image") without a message: the
// panel says so itself. Any other failure goes to the caller.
void DlgDoZoDoreri::showMainImage() {
    try {
        ShowBlobField(MainImageField_, true);
    } catch (const std::exception& error) {
        showDefaultPicture();
        // Rethrown after the placeholder is in place, so the caller can report the failure while
        // the panel already looks right.
        if (!isFieldNull(error)) throw;
    }
}

void DlgDoZoDoreri::showDefaultPicture() {
    // Scaling is turned off so that the placeholder appears at its own size in the home area.
    controls_->Image1().setScaledContents(false);
    controls_->Image1().resize(ImageHomeWidth, ImageHomeHeight);
    controls_->Image1().setPixmap(DefaultPicture);
    controls_->Image1().show();
}

void DlgDoZoDoreri::cmdSwitch_Click() {
    // ImageOnTop holds the present order, while the caption names what the next click will do, so
    // the two read as opposites.
    ImageOnTop = !ImageOnTop;
    if (ImageOnTop) {
        controls_->ImageFrame().raise();
        controls_->cmdSwitch().setText("Text On Top");
        controls_->cmdSwitch().setToolTip("place text above image");
    } else {
        controls_->ImageFrame().lower();
        controls_->cmdSwitch().setText("Image On Top");
        controls_->cmdSwitch().setToolTip("place image above text");
    }
}

}  // namespace tarnwick
