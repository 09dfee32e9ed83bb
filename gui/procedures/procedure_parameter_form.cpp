/*
 * Builds the widgets of a procedure's parameter dialog and keeps them in step with the computed
 * layout. Construction creates the design with one row in each frame; the first showing, or the
 * first access to a row, reads the procedure and parameter names, adds the remaining rows and
 * sizes the dialog. From then on each frame's labels and boxes live in a pair of columns that
 * remember their places in twips, and both the fitting to long names and the dragging of a handle
 * change those places before the widgets follow. Values are read and results cleared through the
 * same columns.
 */
#include "procedures/procedure_parameter_form.h"

#include "dbwindow/form_sub_main.h"
#include "dbwindow/query_results.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace tarnwick {
namespace {

// Every text of the notes box, which shows each whole.
constexpr const char* kNotesTexts[] = {kNotesDesignText, kNotesOneResult, kNotesMultipleResults, kNotesOutputValues};
// The least room kept between the notes box and the button to its right.
constexpr float kNotesGap = 120;

// The splitter's handle, a grip on the frame's border above the line between the names and the
// values: a short upright bar with an arrow to each side, in the colour of the frame's text.
QPixmap handleImage(const QColor& colour) {
    const QRect box = pixelRect(TwipRect{0, 0, kSplitterDesign.width, kSplitterDesign.height});
    QPixmap image(box.size());
    // A new pixmap has undefined contents, so it must be cleared before the shapes are painted on
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal middle = image.height() / 2.0;
    const qreal centre = image.width() / 2.0;
    painter.drawRect(QRectF(centre - 1, 0, 2, image.height()));
    painter.drawPolygon(
        QPolygonF({QPointF(centre - 2.5, middle - 3.5), QPointF(centre - 2.5, middle + 3.5), QPointF(0.5, middle)}));
    painter.drawPolygon(QPolygonF({QPointF(centre + 2.5, middle - 3.5), QPointF(centre + 2.5, middle + 3.5),
                                   QPointF(image.width() - 0.5, middle)}));
    return image;
}

// A frame as the design draws it: its caption on its top border, so that the splitter's handle,
// placed on that border, is a grip of the frame's line rather than a mark beside the caption.
void drawCaptionOnBorder(QGroupBox& frame) {
    frame.setStyleSheet(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 1ex; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;"
        " padding: 0px 3px; }");
}

// The width the notes box needs to show each of its texts whole.
float notesWidthNeeded(const QLineEdit& notes) {
    // Measured with the box's own font and style in pixels, then converted, because the layout it
    // feeds is in twips.
    const int frame = notes.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &notes);
    int widest = 0;
    for (const char* text : kNotesTexts) widest = std::max(widest, notes.fontMetrics().horizontalAdvance(text));
    return pixelsToTwips(widest + 2 * (frame + 2) + 2);
}

// The read-only boxes have the colour of the system's menus.
void makeReadOnlyBox(QLineEdit& box) {
    box.setReadOnly(true);
    setBackColor(box, box.palette().color(QPalette::Window));
}

// The parent owns the new control and deletes it, so the reference is good only while the parent
// lives. The object name matters: buildRows finds the design's first row by it.
template <typename Control>
Control& place(QWidget& parent, const QString& name, const TwipRect& rect) {
    auto* control = new Control(&parent);
    control->setObjectName(name);
    setTwipGeometry(*control, rect);
    return *control;
}

}  // namespace

// The two lists run in parallel: entry i of the places belongs to control i, so both must grow
// together.
void ControlColumn::append(QWidget& control, const TwipRect& place) {
    controls_.push_back(&control);
    places_.push_back(place);
}

// Changing the places moves nothing until this runs. The places stay in fractional twips, so
// repeated shifts do not gather the rounding to pixels.
void ControlColumn::apply() {
    for (std::size_t i = 0; i < controls_.size(); ++i) setTwipGeometry(*controls_[i], places_[i]);
}

// The names of the procedure and its parameters are not read here; they can be filled in after
// construction, up to the first showing or row access. buildDesign comes before the sizing because
// it works out buttonShift_.
ProcedureParameterForm::ProcedureParameterForm(ProgramContext& context, QWidget* parent,
                                               const ProcedureFormDesign& design)
    : DialogForm(context, parent, design.formName), design_(design) {
    setWindowTitle("Procedure Excuting");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildDesign();
    setFixedSize(twipsToPixels(design.dialogWidth + buttonShift_), twipsToPixels(kDesignDialogHeight));
}

ProcedureParameterForm::~ProcedureParameterForm() = default;

void ProcedureParameterForm::buildDesign() {
    FrameInput_ =
        &place<QGroupBox>(*this, "FrameInput", {kFrameLeft, kInputFrameTop, design_.frameWidth, kFrameDesignHeight});
    FrameInput_->setTitle("Input");
    FrameOutput_ = &place<QGroupBox>(*this, "FrameOutput",
                                     {kFrameLeft, kOutputFrameDesignTop, design_.frameWidth, kFrameDesignHeight});
    FrameOutput_->setTitle("Output");
    cursor1_ = &addSplitterHandle(*FrameInput_, "cursor1");
    cursor2_ = &addSplitterHandle(*FrameOutput_, "cursor2");
    // Row 0 of each frame is made here and reused by buildRows, which creates only the rows from 1
    // on. That is why the output row gets its read-only look separately below.
    for (auto [frame, labelArray, textArray] :
         {std::tuple{FrameInput_, "InLabel", "InText"}, std::tuple{FrameOutput_, "OutLabel", "OutText"}}) {
        place<QLabel>(*frame, controlArrayName(labelArray, 0), kLabelDesign).setText("Label1");
        place<QLineEdit>(*frame, controlArrayName(textArray, 0),
                         {kValueLeft, kValueTop, design_.valueWidth, kValueHeight});
    }
    makeReadOnlyBox(*FrameOutput_->findChild<QLineEdit*>(controlArrayName("OutText", 0)));

    Notes_ = &place<QLineEdit>(*this, "Notes", {kNotesLeft, kButtonsDesignTop, design_.notesWidth, kButtonHeight});
    Notes_->setText(kNotesDesignText);
    // Puts the cursor at the start, so that a text too long for the box would show its beginning
    // rather than its end.
    Notes_->home(false);
    makeReadOnlyBox(*Notes_);
    Notes_->hide();
    // the design's box was made for a narrower font: it takes the room up to the next button,
    // and what it needs beyond that moves the buttons right and widens the dialog
    const float nextLeft = design_.hasNextButton ? kNextLeft : design_.okLeft;
    // With a "Next Result" button the room is 3000 - 120 - 120 = 2760 twips. A text needing 3200
    // makes the box 3200 wide and shifts the buttons, and later the dialog's right edge, by 440;
    // one needing 2700 shifts nothing.
    const float needed = notesWidthNeeded(*Notes_);
    const float room = nextLeft - kNotesGap - kNotesLeft;
    setTwipWidth(*Notes_, std::max(design_.notesWidth, needed));
    buttonShift_ = std::max(0.0F, needed - room);
    if (design_.hasNextButton) {
        CmdNext_ = &addCommandButton(*this, "CmdNext", "Next Result");
        setTwipGeometry(*CmdNext_, {kNextLeft + buttonShift_, kButtonsDesignTop, kButtonWidth, kButtonHeight});
        CmdNext_->hide();
    }
    OKButton_ = &addCommandButton(*this, "OKButton", "Execute");
    setTwipGeometry(*OKButton_, {design_.okLeft + buttonShift_, kOkDesignTop, kButtonWidth, kButtonHeight});
    CancelButton_ = &addCommandButton(*this, "CancelButton", "Exit");
    setTwipGeometry(*CancelButton_,
                    {design_.cancelLeft + buttonShift_, kButtonsDesignTop, kButtonWidth, kButtonHeight});
    connect(OKButton_, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton_, &QPushButton::clicked, this, [this] { CancelButton_Click(); });

    // The splitters point at the handles and at this form's own columns, so the handles must exist
    // by now. The columns are still empty and are filled by buildRows.
    inputSplitter_ = {cursor1_, &inLabels_, &inTexts_, {}, kSplitterDesign.left};
    outputSplitter_ = {cursor2_, &outLabels_, &outTexts_, {}, kSplitterDesign.left};
}

QLabel& ProcedureParameterForm::addSplitterHandle(QGroupBox& frame, const char* name) {
    drawCaptionOnBorder(frame);
    QLabel& handle = place<QLabel>(frame, name, kSplitterDesign);
    handle.setPixmap(handleImage(frame.palette().color(QPalette::WindowText)));
    handle.setCursor(Qt::SizeHorCursor);
    handle.setToolTip("Drag to move the border between the names and the values");
    // A label does nothing with a drag by itself; the filter sends its mouse events to eventFilter
    // of this form.
    handle.installEventFilter(this);
    return handle;
}

// The rows are built before the base class shows the window, so it appears at once with its final
// rows and size.
void ProcedureParameterForm::setVisible(bool visible) {
    if (visible) ensureLoaded();
    DialogForm::setVisible(visible);
}

// Runs once, whichever comes first of the showing and a row accessor. Names changed after that do
// not reach the dialog, so the caller must set procName, InParNames and OutParNames beforehand.
void ProcedureParameterForm::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    setWindowTitle(QString::fromStdString("Execute " + procName));
    layout_ = LayOutProcedureForm(design_, InParNames.size(), OutParNames.size());
    FrameInput_->setVisible(layout_.inputShown);
    FrameOutput_->setVisible(layout_.outputShown);
    // With no names this adds nothing: the design's row 0 stays inside its hidden frame and the
    // columns stay empty, so loops over them see no row.
    buildRows(*FrameInput_, "InLabel", "InText", InParNames, layout_.inLabels, layout_.inTexts, inLabels_, inTexts_,
              false);
    buildRows(*FrameOutput_, "OutLabel", "OutText", OutParNames, layout_.outLabels, layout_.outTexts, outLabels_,
              outTexts_, true);
    if (layout_.inputShown) setTwipGeometry(*FrameInput_, layout_.inputFrame);
    if (layout_.outputShown) setTwipGeometry(*FrameOutput_, layout_.outputFrame);
    // Must follow buildRows, since it measures the label texts set there. For an empty column the
    // widest name is 0, so nothing moves.
    fitNameColumn(inputSplitter_);
    fitNameColumn(outputSplitter_);
    placeButtons();
    setFixedSize(twipsToPixels(design_.dialogWidth + buttonShift_), twipsToPixels(layout_.dialogHeight));
    update();
}

// Expects one place per name in both lists. Afterwards entry i of labels and of values is the row
// of names[i], which the row accessors and the loops over the columns rely on.
void ProcedureParameterForm::buildRows(QGroupBox& frame, const char* labelArray, const char* textArray,
                                       const std::vector<std::string>& names, const std::vector<TwipRect>& labelPlaces,
                                       const std::vector<TwipRect>& textPlaces, ControlColumn& labels,
                                       ControlColumn& values, bool readOnly) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int index = static_cast<int>(i);
        auto* text = frame.findChild<QLineEdit*>(controlArrayName(textArray, index));
        auto* label = frame.findChild<QLabel*>(controlArrayName(labelArray, index));
        if (!text) {
            text = &place<QLineEdit>(frame, controlArrayName(textArray, index), textPlaces[i]);
            if (readOnly) makeReadOnlyBox(*text);
            label = &place<QLabel>(frame, controlArrayName(labelArray, index), labelPlaces[i]);
        }
        text->clear();
        // A child created after its parent became visible stays hidden until it is shown
        // explicitly.
        text->show();
        label->setText(QString::fromStdString(names[i]));
        label->show();
        labels.append(*label, labelPlaces[i]);
        values.append(*text, textPlaces[i]);
    }
    labels.apply();
    values.apply();
}

// A name wider than the design's column moves the frame's splitter right, as the user would, so
// that every name shows whole; the values keep at least the tenth of the frame that the
// splitter's bound leaves them.
void ProcedureParameterForm::fitNameColumn(FrameSplitter& splitter) {
    int widest = 0;
    for (std::size_t i = 0; i < splitter.labels->size(); ++i)
        widest = std::max(widest, splitter.labels->control(i).sizeHint().width());
    // In a frame 6735 wide the splitter may go from 1600 to at most 6061.5, so the bound is
    // 4461.5. A name needing 1935 twips gives dx = 600: the labels grow from 1335 to 1935, and the
    // boxes start at 2280 instead of 1680 with 600 less width.
    const float bound = 0.9F * design_.frameWidth - splitter.left;
    const float dx = std::min(pixelsToTwips(widest) - kLabelDesign.width, bound);
    if (dx <= 0) return;
    SepMoveIngroup(*splitter.labels, *splitter.values, dx);
    // The stored left is what the next drag starts from, so it has to move with the handle. The
    // drag model's offset is left alone, because the columns have already moved by the full dx.
    splitter.left += dx;
    setTwipGeometry(*splitter.handle,
                    {splitter.left, kSplitterDesign.top, kSplitterDesign.width, kSplitterDesign.height});
}

// Replaces only the top and keeps each control's left and width, so the shift made for the notes
// box survives. All the controls end on one line, although the design puts Execute 20 twips
// higher.
void ProcedureParameterForm::placeButtons() {
    const float top = layout_.buttonTop;
    for (QWidget* control : {static_cast<QWidget*>(OKButton_), static_cast<QWidget*>(CancelButton_),
                             static_cast<QWidget*>(Notes_), static_cast<QWidget*>(CmdNext_)}) {
        // CmdNext_ is null in a design without the "Next Result" button.
        if (!control) continue;
        TwipRect rect = twipGeometry(*control);
        rect.top = top;
        setTwipGeometry(*control, rect);
    }
    if (CmdNext_) CmdNext_->hide();
}

// Loads first, so a caller can reach a row before the dialog has been shown. The row must be below
// the number of names in its list; the cast holds because buildRows puts only labels in this
// column and only line edits in the matching one.
QLabel& ProcedureParameterForm::InLabel(std::size_t row) {
    ensureLoaded();
    return static_cast<QLabel&>(inLabels_.control(row));
}

QLineEdit& ProcedureParameterForm::InText(std::size_t row) {
    ensureLoaded();
    return static_cast<QLineEdit&>(inTexts_.control(row));
}

QLabel& ProcedureParameterForm::OutLabel(std::size_t row) {
    ensureLoaded();
    return static_cast<QLabel&>(outLabels_.control(row));
}

QLineEdit& ProcedureParameterForm::OutText(std::size_t row) {
    ensureLoaded();
    return static_cast<QLineEdit&>(outTexts_.control(row));
}

// Shifts the remembered places first and then moves the widgets of both columns to them.
void ProcedureParameterForm::SepMoveIngroup(ControlColumn& col1, ControlColumn& col2, float dx) {
    tarnwick::SepMoveIngroup(col1.places(), col2.places(), dx);
    col1.apply();
    col2.apply();
}

// The dialog is hidden, not deleted, so its rows and texts remain. Once the window's pointer is
// dropped, forgetLastRun no longer touches that window's results.
void ProcedureParameterForm::CancelButton_Click() {
    dropReferences();
    hide();
}

void ProcedureParameterForm::dropReferences() { parent_form = nullptr; }

// The label's text is the key, compared exactly and with case. Of two outputs with the same name
// the first row wins; an unknown name, or a dialog whose rows are not built yet, gives null.
QLineEdit* ProcedureParameterForm::outputRowOf(const std::string& name) const {
    for (std::size_t i = 0; i < outLabels_.size(); ++i)
        if (static_cast<QLabel&>(outLabels_.control(i)).text().toStdString() == name)
            return &static_cast<QLineEdit&>(outTexts_.control(i));
    return nullptr;
}

// Pairs come in row order with repeated names kept, so a caller may match them by position. An
// empty box gives an empty string, and before the rows are built the list is empty.
std::vector<std::pair<std::string, std::string>> ProcedureParameterForm::inputValues() const {
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < inLabels_.size(); ++i)
        values.emplace_back(static_cast<QLabel&>(inLabels_.control(i)).text().toStdString(),
                            static_cast<QLineEdit&>(inTexts_.control(i)).text().toStdString());
    return values;
}

void ProcedureParameterForm::forgetLastRun() {
    for (std::size_t i = 0; i < outTexts_.size(); ++i) static_cast<QLineEdit&>(outTexts_.control(i)).clear();
    Notes_->setText(kNotesDesignText);
    Notes_->home(false);
    Notes_->hide();
    if (CmdNext_) CmdNext_->hide();
    // The window's results are cleared only when the flag says this dialog showed some and the
    // window is still referenced. The flag drops either way, so a second call leaves the results
    // alone.
    if (resultsShown_ && parent_form) parent_form->queryResults().ClearResult();
    resultsShown_ = false;
}

bool ProcedureParameterForm::eventFilter(QObject* watched, QEvent* event) {
    // An event counts as handled only when it came from one of the two handles and was a press, a
    // release or a movement; the rest, such as the handle's painting, goes on to the base class.
    for (FrameSplitter* splitter : {&inputSplitter_, &outputSplitter_})
        if (watched == splitter->handle && handleSplitterEvent(*splitter, *event)) return true;
    return DialogForm::eventFilter(watched, event);
}

// Any button pressed on the handle starts a drag, a button released ends it; a movement carries
// the handle (and, past the offset's threshold, the frame's columns) by the pointer's distance
// from the handle's left edge.
bool ProcedureParameterForm::handleSplitterEvent(FrameSplitter& splitter, QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress: splitter.model.press(); return true;
    case QEvent::MouseButtonRelease: splitter.model.release(); return true;
    case QEvent::MouseMove: {
        // The position is relative to the handle, which itself moves, so each event brings a fresh
        // distance and not a total since the press. It is turned into twips because the model and
        // the bounds work in them.
        const float x = static_cast<float>(static_cast<QMouseEvent&>(event).position().x()) * kTwipsPerPixel;
        const auto step = splitter.model.move(x, splitter.left, design_.frameWidth);
        // No step means no drag, no distance or a bound reached; the event is still consumed.
        if (!step) return true;
        // The left is kept in twips here rather than read back from the widget, whose geometry is
        // in whole pixels.
        splitter.left = step->left;
        setTwipGeometry(*splitter.handle,
                        {splitter.left, kSplitterDesign.top, kSplitterDesign.width, kSplitterDesign.height});
        // The handle follows each step at once, while the columns wait until the model releases a
        // shift; they may therefore trail the handle by up to 20 twips.
        if (step->columnShift != 0) SepMoveIngroup(*splitter.labels, *splitter.values, step->columnShift);
        return true;
    }
    default: return false;
    }
}

}  // namespace tarnwick
