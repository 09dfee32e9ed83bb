/*
 * Provides two windows that check keys through the engine and show the outcome as text.
 * KeyCheckWindow holds what they share: an input pane above a result pane, the link to the column
 * editor, the running of a check and the saving of its text. Each derived window supplies its
 * check: it tests that the needed tables are given, joins table and filter into definitions and
 * passes runCheck a function that turns the engine's answer into text. That function must finish
 * reading the bad records before it returns, because runCheck closes them right afterwards.
 */
#include "jobs/dlg_check_key.h"

#include "common/framework/placed_controls.h"
#include "jobs/dlg_col_edit2.h"

#include "controls/paned_window.h"
#include "controls/stretchable.h"

#include "common/dialogs/dlg_file_name.h"
#include "common/framework/my_msg_box.h"
#include "common/framework/program_context.h"
#include "common/framework/window_placement.h"
#include "common/helpers/text_boxes.h"
#include "common/results/fixed_width_text.h"
#include "common/results/recordset_utilities.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tarnwick {
namespace {

constexpr int kWidthTwips = 6600;
// Also the height that the two panes share: the input pane takes a fraction of it and the result
// pane the rest.
constexpr int kHeightTwips = 5400;

// The design rectangle of an input-pane control as its Tag records it.
QString originTag(const TwipRect& rect) {
    // Each arg call fills the lowest marker still open, so the calls must stay in the order left,
    // top, width, height.
    return QString(";OrigLeft=%1;OrigTop=%2;OrigWidth=%3;OrigHeight=%4;")
        .arg(rect.left)
        .arg(rect.top)
        .arg(rect.width)
        .arg(rect.height);
}

struct InputRow {
    const char* labelName;
    const char* caption;
    TwipRect label;
    const char* boxName;
    TwipRect box;
};

// The positions are those of the window with all four rows; buildInputPane moves the PK rows up
// when these are left out.
constexpr InputRow kFkRows[] = {
    {"LabelFkTable", "FK Table", {120, 960, 885, 300}, "TxtFkTable", {1150, 960, 5055, 405}},
    {"LabelFkFilter", "FK Filter", {120, 1440, 705, 300}, "TxtFkFilter", {1150, 1440, 5055, 405}},
};
constexpr InputRow kPkRows[] = {
    {"LabelPkTable", "PK Table", {120, 1920, 825, 300}, "TxtPkTable", {1150, 1920, 5055, 405}},
    {"LabelPkFilter", "PK Filter", {120, 2400, 705, 300}, "TxtPkFilter", {1150, 2400, 5055, 405}},
};

// Uses the context's default message box, so the text is set anew each time. The box is placed
// over its owner before exec, which returns only once the box is closed.
void showNotice(ProgramContext& context, QWidget& owner, const std::string& text) {
    myMsgBox& box = context.defaultInstance<myMsgBox>();
    box.Message().setText(QString::fromStdString(text));
    box.setWindowModality(Qt::ApplicationModal);
    PlaceOverOwner(box, owner);
    box.exec();
}

}  // namespace

// heightScale is the input pane's share of the height: 0.393 of 5400 gives about 2122 twips for
// the two PK rows, and 0.717 gives about 3872 for all four.
KeyCheckWindow::KeyCheckWindow(ProgramContext& context, QWidget* parent, const char* formName, const char* caption,
                               float heightScale, bool withForeignKey)
    : DialogForm(context, parent, formName) {
    setWindowTitle(caption);
    setModal(false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    buildInputPane(heightScale, withForeignKey);
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    // The signal clicked answers the user only; setting the box in code, as below, does not call
    // EditorOn_Click.
    connect(EditorOn_, &QCheckBox::clicked, this, [this] { EditorOn_Click(); });
    // The buttons are found by the object names given in buildInputPane, so a name must change in
    // both places. The click arrives after construction, when the derived window's own check is in
    // place.
    connect(findChild<QPushButton*>("CmdCheckKey"), &QPushButton::clicked, this, [this] { CmdCheckKey_Click(); });
    connect(findChild<QPushButton*>("CmdSavaKeyTask"), &QPushButton::clicked, this, [this] { CmdSavaKeyTask_Click(); });
    connect(findChild<QPushButton*>("OKButton"), &QPushButton::clicked, this, [this] { reject(); });

    // the window's load
    EditorOn_->setChecked(false);
    // The editor may still be open from another window, while this one starts with its box
    // unchecked.
    hideColumnEditor();
    registerAs(formName);
    unloadOnClose();
}

void KeyCheckWindow::buildInputPane(float heightScale, bool withForeignKey) {
    PWin_ = &placedControl<PanedWindow>(*this, "PWin", {0, 0, kWidthTwips, kHeightTwips});
    PWin_->setVertical(true);
    InputPane_ = new Stretchable(context().userInterface(), PWin_);
    InputPane_->setObjectName("Stretchable1");
    setTag(*InputPane_, "PaneNum=1;PaneMin=480;PaneMax=10000;");
    InputPane_->setBorderStyle(1);
    const float inputHeight = heightScale * static_cast<float>(kHeightTwips);
    setTwipGeometry(*InputPane_, {0, 0, kWidthTwips, inputHeight});
    // The result pane begins 40 twips below the input pane and takes exactly what remains: at a
    // scale of 0.393 the heights are about 2122 + 40 + 3238 = 5400.
    TxtResult_ = &placedControl<QPlainTextEdit>(*PWin_, "TxtResult",
                                                {0, inputHeight + 40, kWidthTwips, kHeightTwips - inputHeight - 40});
    setTag(*TxtResult_, "PaneNum=2;PaneMin=720;PaneMax=10000;");
    TxtResult_->setLineWrapMode(QPlainTextEdit::NoWrap);
    TxtResult_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtResult_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The bad records are printed as a text table, whose columns line up only in a font of fixed
    // width.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    TxtResult_->setFont(fixed);

    QWidget& pane = *InputPane_;
    EditorOn_ = &placedCaption<QCheckBox>(pane, "EditorOn", "Use Editing Tool", {120, 240, 1900, 315});
    placedButton(pane, "CmdCheckKey", "Check", {2160, 210, 1200, 375});
    placedButton(pane, "CmdSavaKeyTask", "Save Result", {3480, 210, 1500, 375});
    placedButton(pane, "OKButton", "Exit", {5100, 210, 1100, 375});
    // the uniqueness window has no FK rows: its PK rows take their places
    const float shift = withForeignKey ? 0.0F : kPkRows[0].box.top - kFkRows[0].box.top;
    const auto addRows = [&](const auto& rows) {
        for (const InputRow& row : rows) {
            QLabel& label = placedCaption(pane, row.labelName, row.caption, row.label);
            KeepCaptionWhole(label, GrowTo::Right);  // the pane keeps the width it needs
            TwipRect labelPlace = row.label;
            // Read back after KeepCaptionWhole, which may have widened the label, so the tag
            // records the width in use.
            labelPlace.width = twipGeometry(label).width;
            QLineEdit& box = placedControl<QLineEdit>(pane, row.boxName, row.box);
            // Written before the move below, so the tags hold the tops from the row tables,
            // without the shift.
            setTag(label, originTag(labelPlace));
            setTag(box, originTag(row.box));
            for (QWidget* control : {static_cast<QWidget*>(&label), static_cast<QWidget*>(&box)}) {
                TwipRect place = twipGeometry(*control);
                place.top -= shift;
                setTwipGeometry(*control, place);
            }
        }
    };
    // The FK boxes exist only in the mapping window, so code shared by both windows must not use
    // TxtFkTable_ or TxtFkFilter_.
    if (withForeignKey) {
        addRows(kFkRows);
        TxtFkTable_ = pane.findChild<QLineEdit*>("TxtFkTable");
        TxtFkFilter_ = pane.findChild<QLineEdit*>("TxtFkFilter");
    }
    addRows(kPkRows);
    TxtPkTable_ = pane.findChild<QLineEdit*>("TxtPkTable");
    TxtPkFilter_ = pane.findChild<QLineEdit*>("TxtPkFilter");
}

void KeyCheckWindow::EditorOn_Click() { ShowColumnEditor(context(), *this, *this, EditorOn_->isChecked()); }

void KeyCheckWindow::hideColumnEditor() {
    // The editor is looked up among the loaded windows; when there is none, nothing needs hiding.
    if (DlgColEdit2* editor = context().loadedInstance<DlgColEdit2>()) editor->hide();
}

// Both windows end up hidden either way; hidesEditorFirst decides only the order. The window's
// texts are not cleared here.
void KeyCheckWindow::reject() {
    if (hidesEditorFirst()) hideColumnEditor();
    hide();
    if (!hidesEditorFirst()) hideColumnEditor();
}

// The table "[a].t(id)" with the filter "x > 1" gives "[a].t(id) on x > 1". A blank filter adds
// nothing, so no dangling " on " reaches the engine.
std::string KeyCheckWindow::Definition(const QLineEdit& table, const QLineEdit& filter) {
    std::string definition = automation::Trim(table.text().toStdString());
    const std::string condition = automation::Trim(filter.text().toStdString());
    if (!condition.empty()) definition += " on " + condition;
    return definition;
}

// Tells the user itself, so a caller only has to return on false.
bool KeyCheckWindow::PkTableGiven() {
    if (!automation::Trim(TxtPkTable_->text().toStdString()).empty()) return true;
    showNotice(context(), *this, " Pk not defined");
    return false;
}

// Check takes the engine and an empty recordset pointer to fill, and returns the text to show. If
// anything throws, the result box keeps its former text and the error is shown as a message.
template <typename Check>
void KeyCheckWindow::runCheck(Check&& check) {
    try {
        zelk::ITarnwick& engine = context().requireEngine();
        const std::string result = context().engineCall().run(this, "Checking keys", [&] {
            std::shared_ptr<ado::Recordset> badRows;
            try {
                std::string text = check(engine, badRows);
                // Closed only after the text is complete, since the check reads the records to
                // build it.
                CloseAdoObject(badRows);
                return text;
            } catch (...) {  // any failure is raised again after this
                // The records are closed on failure too, and the rethrow hands the same exception
                // to the outer handler.
                CloseAdoObject(badRows);
                throw;
            }
        });
        TxtResult_->setPlainText(widgetText(result));
    } catch (const std::exception&) {
        context().userInterface().message(zelk::CurrentErrorDescription());
    }
}

void KeyCheckWindow::CmdSavaKeyTask_Click() {
    DlgFileName& dialog = context().defaultInstance<DlgFileName>();
    dialog.exec();
    // Leaving the dialog without OK writes nothing.
    if (!dialog.ok) return;
    // toPlainText separates lines with "\n" alone; the file gets "\r\n".
    WriteTextFile(context(), dialog.GetFileName(), TxtResult_->toPlainText().replace('\n', "\r\n").toStdString());
}

// --- the two checks

DlgCheckKey::DlgCheckKey(ProgramContext& context, QWidget* parent)
    : KeyCheckWindow(context, parent, "DlgCheckKey", "Tarnwick Check Uniqueness", 0.393F, false) {}

void DlgCheckKey::CmdCheckKey_Click() {
    if (!PkTableGiven()) return;
    const std::string definition = Definition(*TxtPkTable_, *TxtPkFilter_);
    runCheck([&](zelk::ITarnwick& engine, std::shared_ptr<ado::Recordset>& badRows) {
        engine.CheckUniqueness(definition, badRows);
        // The records decide the verdict here. A recordset that is at its beginning and its end at
        // once is empty, and like a null one it means that no duplicates were found.
        if (!badRows || (badRows->bof() && badRows->eof())) return std::string("Uniqueness check OK");
        // The table must start at the first record, wherever the cursor stands after the check.
        badRows->moveFirst();
        return "Uniqueness check failed, the bad records are" + std::string(automation::vbCrLf) +
               RecordsetToTextTable(*badRows);
    });
}

DlgCheckMapping::DlgCheckMapping(ProgramContext& context, QWidget* parent)
    : KeyCheckWindow(context, parent, "DlgCheckMapping", "Tarnwick Check Key Mapping", 0.717F, true) {}

// The PK table is tested before the FK table, so with both missing only the first notice appears.
void DlgCheckMapping::CmdCheckKey_Click() {
    if (!PkTableGiven()) return;
    if (automation::Trim(TxtFkTable_->text().toStdString()).empty()) {
        showNotice(context(), *this, " Fk not defined");
        return;
    }
    const std::string fkDefinition = Definition(*TxtFkTable_, *TxtFkFilter_);
    const std::string pkDefinition = Definition(*TxtPkTable_, *TxtPkFilter_);
    runCheck([&](zelk::ITarnwick& engine, std::shared_ptr<ado::Recordset>& badRows) {
        // Unlike the uniqueness check, the engine's return value decides here and the records only
        // illustrate a failure. The FK definition comes before the output pointer and the PK
        // definition after it.
        if (engine.CheckKeyMapping(fkDefinition, badRows, pkDefinition, "", "", "", ""))
            return std::string("Key mapping check OK");
        // A failure may come without a recordset: the text then reports 0 records and has no
        // table.
        const std::int64_t count = badRows ? badRows->recordCount() : 0;
        return "Key mapping check failed, There are " + std::to_string(count) + " bad records as follows" +
               automation::vbCrLf + (badRows ? RecordsetToTextTable(*badRows) : std::string());
    });
}

}  // namespace tarnwick
