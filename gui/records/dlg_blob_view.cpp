/*
 * Lets the user narrow down to one long value through dependent lists, alias to table to column,
 * where a new pick empties and refills what hangs below it. The process-wide BlobViewStatus serves
 * two ends: it remembers the choices between dialogs, and it holds the last listed names so that
 * picking the same entry again does not wipe the lists. Show runs the checks, saves the choices,
 * settles ext and accepts. Init has to fill the alias list before LoadStatus, which looks the
 * remembered names up in the lists and replays the click handlers to fill the next ones.
 */
#include "records/dlg_blob_view.h"

#include "core/records/blob_launch.h"
#include "records/record_window_layout.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "core/registry/registry_lookups.h"

#include "automation/vb_text.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tarnwick {
namespace {

constexpr const char* kNoCondition = "Warning: no condition is geven. Continue?";
constexpr TwipRect kFormatArea{3240, 600, 1695, 1980};
// One line's height for typing an extension; the same box takes the full height of kFormatArea
// when it shows a support list.
constexpr float kTypedExtensionHeight = 375;

// The options in the order of DlgBlobView::Category, and the order SaveStatus looks at them.
constexpr const char* kOptionNames[] = {"OptText", "OptImage", "OptSound", "OptMove", "OptOther"};
constexpr const char* kOptionCaptions[] = {"Text", "Image", "Sound", "Movie Clip", "Others"};
// The buttons share one parent, so Qt keeps at most one of them checked and this order does not
// change which name is saved.
constexpr const char* kSavedOrder[] = {"OptImage", "OptMove", "OptOther", "OptSound", "OptText"};

// showSupportList walks these tables until it meets nullptr, so each must end with it.
constexpr const char* kImageFormats[] = {"BMP", "BMP OLE Object", "GIF", "JPG", nullptr};
constexpr const char* kSoundFormats[] = {"WAV", "AVI", "MID", "RMI", "ASF", "ASX", "MP3", "RA", "RM", "RMM", nullptr};
constexpr const char* kMovieFormats[] = {"MPEG", "AVI", "MOV", "M1V", "MP2", "MPA", "MPE", nullptr};

std::string trimmed(const QString& text) { return automation::Trim(text.toStdString()); }

// The design's label widths were made for a narrower font.
QLabel& addLabel(QWidget& parent, const char* name, const char* caption, const TwipRect& place) {
    QLabel& label = AddLabel(parent, name, caption, place);
    KeepCaptionWhole(label);
    return label;
}

QComboBox& addList(QWidget& parent, const char* name, float top) {
    auto& list = addControl<QComboBox>(parent, name);
    setTwipGeometry(list, {1200, top, 4095, 315});
    return list;
}

// Gives the first entry that matches exactly, case included, or -1.
int findEntry(int count, const std::function<QString(int)>& entry, const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    for (int i = 0; i < count; ++i)
        if (entry(i) == wanted) return i;
    return -1;
}

}  // namespace

BlobViewStatus& TheBlobViewStatus() {
    static BlobViewStatus status;
    return status;
}

DlgBlobView::DlgBlobView(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgBlobView") {
    setWindowTitle("BLOB Viewer");
    setFixedSize(twipsToPixels(5940), twipsToPixels(7185));
    move(twipsToPixels(2760), twipsToPixels(3750));
    buildChoiceFrame();
    buildPlayerFrame();
    QPushButton& show = addCommandButton(*this, "cmdPlay", "Show");
    setTwipGeometry(show, {3000, 6600, 1215, 375});
    QPushButton& cancel = addCommandButton(*this, "CancelButton", "Cancel");
    setTwipGeometry(cancel, {4560, 6600, 1215, 375});
    connect(&show, &QPushButton::clicked, this, [this] { cmdPlay_Click(); });
    connect(&cancel, &QPushButton::clicked, this, [this] { reject(); });
    registerAs("DlgBlobView");
    // The new dialog starts with empty lists, so the names listed last by an earlier one must go:
    // otherwise picking the same alias again would count as unchanged and its tables would not be
    // listed. The saved choices stay for LoadStatus.
    BlobViewStatus& status = TheBlobViewStatus();
    status.lastAlias.clear();
    status.lastTable.clear();
    status.lastColumn.clear();
}

// The child widgets still exist while this body runs, as the base class destructor deletes them
// afterwards, so their contents can be read here.
DlgBlobView::~DlgBlobView() { SaveStatus(); }

void DlgBlobView::buildChoiceFrame() {
    auto& frame = addControl<QGroupBox>(*this, "Frame3");
    frame.setTitle("Choose Blob");
    setTwipGeometry(frame, {120, 240, 5655, 3255});
    addLabel(frame, "Label2", "DbAlias", {360, 360, 780, 315});
    AliasCmb_ = &addList(frame, "AliasCmb", 360);
    addLabel(frame, "Label3", "Table", {360, 960, 780, 315});
    DbTables_ = &addList(frame, "DbTables", 960);
    addLabel(frame, "Label4", "Blob/Clob", {360, 1560, 780, 315});
    ColLongVar_ = &addList(frame, "ColLongVar", 1560);
    addLabel(frame, "Label5", "Condition", {360, 2160, 780, 315});
    ConditionText_ = &addControl<QPlainTextEdit>(frame, "ConditionText");
    ConditionText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ConditionText_->setTabChangesFocus(true);
    setTwipGeometry(*ConditionText_, {1200, 2160, 4095, 855});
    // activated comes only from a pick by the user, even of the entry already shown, and not from
    // setCurrentIndex. The handlers therefore compare with the last name, and LoadStatus calls
    // them itself.
    connect(AliasCmb_, &QComboBox::activated, this, [this] { AliasCmb_Click(); });
    connect(DbTables_, &QComboBox::activated, this, [this] { DbTables_Click(); });
    connect(ColLongVar_, &QComboBox::activated, this, [this] { ColLongVar_Click(); });
}

void DlgBlobView::buildPlayerFrame() {
    Frame2_ = &addControl<QGroupBox>(*this, "Frame2");
    Frame2_->setTitle("Player Selection");
    setTwipGeometry(*Frame2_, {240, 3600, 5535, 2895});
    auto& categories = addControl<QGroupBox>(*Frame2_, "Frame1");
    categories.setTitle("Category");
    setTwipGeometry(categories, {480, 360, 1695, 2295});
    for (int i = 0; i < 5; ++i) {
        auto& button = addControl<QRadioButton>(categories, kOptionNames[i]);
        button.setText(kOptionCaptions[i]);
        setTwipGeometry(button, {240, 360.0F * static_cast<float>(i + 1), 1335, 315});
        // The position of the button doubles as the Category value, so the name table, the caption
        // table and the enum must keep the same order.
        connect(&button, &QRadioButton::clicked, this, [this, i] { Category_Click(static_cast<Category>(i)); });
        options_.push_back(&button);
    }
    Label1_ = &addLabel(*Frame2_, "Label1", "Format", {2520, 240, 2415, 255});
    LstFormat_ = &addControl<QListWidget>(*Frame2_, "LstFormat");
    setBackColor(*LstFormat_, palette().color(QPalette::Button));
    setTwipGeometry(*LstFormat_, kFormatArea);
    TxtExt_ = &addControl<QPlainTextEdit>(*Frame2_, "TxtExt");
    TxtExt_->setTabChangesFocus(true);
    // The box lies over the format list at the same left, top and width; the category decides
    // which of the two is seen.
    setTwipGeometry(*TxtExt_, {kFormatArea.left, kFormatArea.top, kFormatArea.width, kTypedExtensionHeight});
    TxtExt_->raise();
    TxtExt_->hide();
}

QRadioButton& DlgBlobView::option(Category category) const { return *options_.at(static_cast<std::size_t>(category)); }

void DlgBlobView::Init() { FillAliasList(context(), this, *AliasCmb_); }

BlobChoice DlgBlobView::choice() const {
    return {trimmed(AliasCmb_->currentText()), DbTables_->currentText().toStdString(),
            ColLongVar_->currentText().toStdString(), ConditionText_->toPlainText().toStdString()};
}

// lastTable is emptied along with the lists, because two aliases may both have a table of the same
// name and the second one's columns must still be listed. tablePositions_ is emptied and handed to
// FillTableList with the list, and LoadStatus finds the remembered table through it.
void DlgBlobView::AliasCmb_Click() {
    BlobViewStatus& status = TheBlobViewStatus();
    const std::string alias = trimmed(AliasCmb_->currentText());
    if (alias.empty() || alias == status.lastAlias) return;
    status.lastAlias = alias;
    status.lastTable.clear();
    DbTables_->clear();
    ColLongVar_->clear();
    ConditionText_->clear();
    tablePositions_.clear();
    FillTableList(context(), alias, *DbTables_, &tablePositions_);
}

void DlgBlobView::DbTables_Click() {
    BlobViewStatus& status = TheBlobViewStatus();
    const std::string table = DbTables_->currentText().toStdString();
    if (table == status.lastTable) return;
    status.lastTable = table;
    ColLongVar_->clear();
    ConditionText_->clear();
    // A filled list already shows its first column without any pick by the user, so the column
    // handler is called to record it as the last one.
    if (FillLongColumnList(context(), this, AliasCmb_->currentText().toStdString(), table, *ColLongVar_) &&
        ColLongVar_->count() > 0)
        ColLongVar_Click();
}

// Picking the same column again keeps the condition typed for it; another column clears it.
void DlgBlobView::ColLongVar_Click() {
    BlobViewStatus& status = TheBlobViewStatus();
    const std::string column = ColLongVar_->currentText().toStdString();
    if (column == status.lastColumn) return;
    status.lastColumn = column;
    ConditionText_->clear();
}

// Turns the box into a read-only, button-coloured note as large as the format list. The image
// table gives five lines: "Support" and four indented names.
void DlgBlobView::showSupportList(const char* const* formats) {
    QStringList lines{"Support"};
    for (; *formats; ++formats) lines << QString("   ") + *formats;
    setTwipGeometry(*TxtExt_, twipGeometry(*LstFormat_));
    setBackColor(*TxtExt_, palette().color(QPalette::Button));
    TxtExt_->setReadOnly(true);
    TxtExt_->setPlainText(lines.join('\n'));
    TxtExt_->raise();
    TxtExt_->show();
}

// Image, sound and movie settle ext at once, as "bmp", "avi" and "avi"; for text and others it is
// decided only at Show. The box changes its role between note and input, so the cases that show it
// set its content, size, colour and read-only state anew.
void DlgBlobView::Category_Click(Category category) {
    switch (category) {
    case Category::Text:
        Label1_->setText("Format (please choose one)");
        LstFormat_->show();
        LstFormat_->clear();
        LstFormat_->addItems({"TXT", "HTML"});
        // A row is current from the start, so Show finds a format even if the user picks none.
        LstFormat_->setCurrentRow(0);
        TxtExt_->hide();
        break;
    case Category::Image:
        Label1_->setText("Format");
        showSupportList(kImageFormats);
        ext = "bmp";
        break;
    case Category::Sound:
        Label1_->setText("Format");
        showSupportList(kSoundFormats);
        ext = "avi";
        break;
    case Category::Movie:
        showSupportList(kMovieFormats);
        ext = "avi";
        break;
    case Category::Other:
        Label1_->setText("Format (please specify)");
        LstFormat_->hide();
        // Without this the lines of a support list shown before would be taken for the typed
        // extension.
        TxtExt_->clear();
        TxtExt_->setReadOnly(false);
        setTwipHeight(*TxtExt_, kTypedExtensionHeight);
        setBackColor(*TxtExt_, palette().color(QPalette::Base));
        TxtExt_->show();
        break;
    }
}

bool DlgBlobView::choicesComplete() {
    ui::UserInterface& ui = context().userInterface();
    const BlobChoice chosen = choice();
    if (chosen.alias.empty() || chosen.table.empty() || chosen.column.empty()) {
        ui.message("Some necessary information is missing");
        return false;
    }
    if (std::none_of(options_.begin(), options_.end(), [](const QRadioButton* o) { return o->isChecked(); })) {
        ui.message("Please specify plyer");
        return false;
    }
    // A box holding only blanks passes here and is turned down later, by viewableOtherExtension,
    // after trimming.
    if (option(Category::Other).isChecked() && TxtExt_->toPlainText().isEmpty()) {
        ui.message("Player format is not given.");
        return false;
    }
    // Asked last, when nothing else can fail. A condition of blanks counts as none, and with a
    // real condition the question is not put at all.
    return !automation::Trim(chosen.condition).empty() ||
           ui.question(kNoCondition, "", ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes;
}

// Typing " doc " gives ".doc": the blanks go, the dot is added, RequireOpenableExtension gets
// "doc" and GetPlayCommand gets ".doc". The empty test must stay ahead of front(), which needs at
// least one character.
std::string DlgBlobView::viewableOtherExtension() {
    ui::UserInterface& ui = context().userInterface();
    std::string typed = trimmed(TxtExt_->toPlainText());
    if (typed.empty()) {
        ui.message("Please specify file extension");
        return "";
    }
    if (typed.front() != '.') typed.insert(0, ".");
    try {
        // the extension names a file that a program will open: no program or launcher types
        RequireOpenableExtension(typed.substr(1));
    } catch (const RefusedBlobType& refused) {
        ui.message(refused.what());
        return "";
    }
    if (GetPlayCommand(typed).empty()) {
        ui.message("Sorry, cannot find proper displayer.");
        return "";
    }
    return typed;
}

void DlgBlobView::cmdPlay_Click() {
    if (!choicesComplete()) return;
    // Saved before the extension is checked, so a refused one is remembered as well.
    SaveStatus();
    if (!option(Category::Other).isChecked()) {
        if (option(Category::Text).isChecked() && LstFormat_->currentItem())
            ext = automation::LCase(LstFormat_->currentItem()->text().toStdString());
        accept();
        return;
    }
    ext = viewableOtherExtension();
    // An empty result means the user has already had a message; the dialog stays open for another
    // try.
    if (!ext.empty()) accept();
}

void DlgBlobView::reject() {
    SaveStatus();
    DialogForm::reject();
}

// Runs at Show, at reject and again on destruction, each time overwriting the remembered values
// with what the controls hold. With no category checked, the category saved earlier is kept.
void DlgBlobView::SaveStatus() {
    BlobViewStatus& status = TheBlobViewStatus();
    const BlobChoice chosen = choice();
    // Taken untrimmed, unlike in choice(), because LoadStatus compares it with the whole entry of
    // the list.
    status.alias = AliasCmb_->currentText().toStdString();
    status.table = chosen.table;
    status.column = chosen.column;
    status.condition = chosen.condition;
    // For the other categories the box is no input and may hold a support list, which must not be
    // kept as an extension.
    status.otherExtension = option(Category::Other).isChecked() ? TxtExt_->toPlainText().toStdString() : "";
    for (const char* name : kSavedOrder) {
        const auto* button = findChild<QRadioButton*>(name);
        if (button && button->isChecked()) {
            status.category = name;
            break;
        }
    }
    status.format = LstFormat_->currentItem() ? LstFormat_->currentItem()->text().toStdString() : "";
    status.saved = true;
    status.top = static_cast<std::int32_t>(std::lround(pixelsToTwips(y())));
    status.left = static_cast<std::int32_t>(std::lround(pixelsToTwips(x())));
}

// Restores from the outside in: each list can be searched only after the handler of the one before
// has filled it. If the column is not found, the place and the lists stay restored, but condition,
// category and format are left alone.
void DlgBlobView::LoadStatus() {
    TxtExt_->hide();
    LstFormat_->show();
    // A copy, because the handlers called below write to the shared status.
    const BlobViewStatus status = TheBlobViewStatus();
    if (!status.saved) return;
    move(twipsToPixels(status.left), twipsToPixels(status.top));
    if (const int alias = FindListIndex(*AliasCmb_, status.alias); alias >= 0) {
        AliasCmb_->setCurrentIndex(alias);
        AliasCmb_Click();
    }
    if (const int table = FindListIndex(*DbTables_, status.table, &tablePositions_); table >= 0) {
        DbTables_->setCurrentIndex(table);
        DbTables_Click();
    }
    const int column = FindListIndex(*ColLongVar_, status.column);
    if (column < 0) return;
    ColLongVar_->setCurrentIndex(column);
    ColLongVar_Click();
    // Must follow the column handler, which clears the condition.
    ConditionText_->setPlainText(QString::fromStdString(status.condition));
    for (int i = 0; i < 5; ++i) {
        if (status.category != kOptionNames[i]) continue;
        options_[static_cast<std::size_t>(i)]->setChecked(true);
        // setChecked does not emit clicked, so the category's controls are set up by hand; the
        // extension and the format row can only be put in after that.
        Category_Click(static_cast<Category>(i));
    }
    if (status.category == "OptOther") TxtExt_->setPlainText(QString::fromStdString(status.otherExtension));
    if (const int format = FindListIndex(*LstFormat_, status.format); format >= 0) LstFormat_->setCurrentRow(format);
}

int DlgBlobView::FindListIndex(const QComboBox& list, const std::string& text,
                               const automation::Collection* positions) {
    if (automation::Trim(text).empty()) return -1;
    if (!positions)
        return findEntry(
            list.count(), [&list](int i) { return list.itemText(i); }, text);
    if (!positions->contains(text)) return -1;
    const std::int64_t position = positions->item(text).toInt64();
    // Positions count from 0: in a list of 5 entries, 4 is accepted, while 5 or a negative value
    // gives -1.
    return position >= 0 && position < list.count() ? static_cast<int>(position) : -1;
}

int DlgBlobView::FindListIndex(const QListWidget& list, const std::string& text) {
    if (automation::Trim(text).empty()) return -1;
    return findEntry(
        list.count(), [&list](int i) { return list.item(i)->text(); }, text);
}

}  // namespace tarnwick
