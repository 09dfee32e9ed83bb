#include "procedures/procedure_parameter_form.h"

#include "dbwindow/form_sub_main.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

namespace tarnwick {
namespace {

constexpr const char* kNotesDesignText = "Result recordset is in base window ";

// The splitter's handle: a small left-right arrow.
QPixmap handleImage() {
    const QRect box = pixelRect(TwipRect{0, 0, kSplitterDesign.width, kSplitterDesign.height});
    QPixmap image(box.size());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    const qreal middle = image.height() / 2.0;
    const qreal right = image.width() - 1.5;
    painter.drawLine(QPointF(1.5, middle), QPointF(right, middle));
    painter.drawLine(QPointF(1.5, middle), QPointF(5, middle - 3.5));
    painter.drawLine(QPointF(1.5, middle), QPointF(5, middle + 3.5));
    painter.drawLine(QPointF(right, middle), QPointF(right - 3.5, middle - 3.5));
    painter.drawLine(QPointF(right, middle), QPointF(right - 3.5, middle + 3.5));
    return image;
}

// The read-only boxes have the colour of the system's menus.
void makeReadOnlyBox(QLineEdit& box) {
    box.setReadOnly(true);
    setBackColor(box, box.palette().color(QPalette::Window));
}

template <typename Control>
Control& place(QWidget& parent, const QString& name, const TwipRect& rect) {
    auto* control = new Control(&parent);
    control->setObjectName(name);
    setTwipGeometry(*control, rect);
    return *control;
}

}  // namespace

void ControlColumn::append(QWidget& control, const TwipRect& place) {
    controls_.push_back(&control);
    places_.push_back(place);
}

void ControlColumn::apply() {
    for (std::size_t i = 0; i < controls_.size(); ++i) setTwipGeometry(*controls_[i], places_[i]);
}

ProcedureParameterForm::ProcedureParameterForm(ProgramContext& context, QWidget* parent,
                                               const ProcedureFormDesign& design)
    : DialogForm(context, parent, design.formName), design_(design) {
    setWindowTitle("Procedure Excuting");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildDesign();
    setFixedSize(twipsToPixels(design.dialogWidth), twipsToPixels(kDesignDialogHeight));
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
    for (auto [frame, labelArray, textArray] :
         {std::tuple{FrameInput_, "InLabel", "InText"}, std::tuple{FrameOutput_, "OutLabel", "OutText"}}) {
        place<QLabel>(*frame, controlArrayName(labelArray, 0), kLabelDesign).setText("Label1");
        place<QLineEdit>(*frame, controlArrayName(textArray, 0),
                         {kValueLeft, kValueTop, design_.valueWidth, kValueHeight});
    }
    makeReadOnlyBox(*FrameOutput_->findChild<QLineEdit*>(controlArrayName("OutText", 0)));

    Notes_ = &place<QLineEdit>(*this, "Notes", {kNotesLeft, kButtonsDesignTop, design_.notesWidth, kButtonHeight});
    Notes_->setText(kNotesDesignText);
    Notes_->home(false);
    makeReadOnlyBox(*Notes_);
    Notes_->hide();
    if (design_.hasNextButton) {
        CmdNext_ = &addCommandButton(*this, "CmdNext", "Next Result");
        setTwipGeometry(*CmdNext_, {kNextLeft, kButtonsDesignTop, kButtonWidth, kButtonHeight});
        CmdNext_->hide();
    }
    OKButton_ = &addCommandButton(*this, "OKButton", "Execute");
    setTwipGeometry(*OKButton_, {design_.okLeft, kOkDesignTop, kButtonWidth, kButtonHeight});
    CancelButton_ = &addCommandButton(*this, "CancelButton", "Exit");
    setTwipGeometry(*CancelButton_, {design_.cancelLeft, kButtonsDesignTop, kButtonWidth, kButtonHeight});
    connect(OKButton_, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton_, &QPushButton::clicked, this, [this] { CancelButton_Click(); });

    inputSplitter_ = {cursor1_, &inLabels_, &inTexts_, {}, kSplitterDesign.left};
    outputSplitter_ = {cursor2_, &outLabels_, &outTexts_, {}, kSplitterDesign.left};
}

QLabel& ProcedureParameterForm::addSplitterHandle(QGroupBox& frame, const char* name) {
    QLabel& handle = place<QLabel>(frame, name, kSplitterDesign);
    handle.setPixmap(handleImage());
    handle.setCursor(Qt::SizeHorCursor);
    handle.installEventFilter(this);
    return handle;
}

void ProcedureParameterForm::setVisible(bool visible) {
    if (visible) ensureLoaded();
    DialogForm::setVisible(visible);
}

void ProcedureParameterForm::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    setWindowTitle(QString::fromStdString("Execute " + procName));
    layout_ = LayOutProcedureForm(design_, InParNames.size(), OutParNames.size());
    FrameInput_->setVisible(layout_.inputShown);
    FrameOutput_->setVisible(layout_.outputShown);
    buildRows(*FrameInput_, "InLabel", "InText", InParNames, layout_.inLabels, layout_.inTexts, inLabels_, inTexts_,
              false);
    buildRows(*FrameOutput_, "OutLabel", "OutText", OutParNames, layout_.outLabels, layout_.outTexts, outLabels_,
              outTexts_, true);
    if (layout_.inputShown) setTwipGeometry(*FrameInput_, layout_.inputFrame);
    if (layout_.outputShown) setTwipGeometry(*FrameOutput_, layout_.outputFrame);
    placeButtons();
    setFixedSize(twipsToPixels(design_.dialogWidth), twipsToPixels(layout_.dialogHeight));
    update();
}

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
        text->show();
        label->setText(QString::fromStdString(names[i]));
        label->show();
        labels.append(*label, labelPlaces[i]);
        values.append(*text, textPlaces[i]);
    }
    labels.apply();
    values.apply();
}

void ProcedureParameterForm::placeButtons() {
    const float top = layout_.buttonTop;
    for (QWidget* control : {static_cast<QWidget*>(OKButton_), static_cast<QWidget*>(CancelButton_),
                             static_cast<QWidget*>(Notes_), static_cast<QWidget*>(CmdNext_)}) {
        if (!control) continue;
        TwipRect rect = twipGeometry(*control);
        rect.top = top;
        setTwipGeometry(*control, rect);
    }
    if (CmdNext_) CmdNext_->hide();
}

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

void ProcedureParameterForm::SepMoveIngroup(ControlColumn& col1, ControlColumn& col2, float dx) {
    tarnwick::SepMoveIngroup(col1.places(), col2.places(), dx);
    col1.apply();
    col2.apply();
}

void ProcedureParameterForm::CancelButton_Click() {
    dropReferences();
    hide();
}

void ProcedureParameterForm::dropReferences() { parent_form = nullptr; }

QLineEdit* ProcedureParameterForm::outputRowOf(const std::string& name) const {
    for (std::size_t i = 0; i < outLabels_.size(); ++i)
        if (static_cast<QLabel&>(outLabels_.control(i)).text().toStdString() == name)
            return &static_cast<QLineEdit&>(outTexts_.control(i));
    return nullptr;
}

std::vector<std::pair<std::string, std::string>> ProcedureParameterForm::inputValues() const {
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < inLabels_.size(); ++i)
        values.emplace_back(static_cast<QLabel&>(inLabels_.control(i)).text().toStdString(),
                            static_cast<QLineEdit&>(inTexts_.control(i)).text().toStdString());
    return values;
}

bool ProcedureParameterForm::eventFilter(QObject* watched, QEvent* event) {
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
        const float x = static_cast<float>(static_cast<QMouseEvent&>(event).position().x()) * kTwipsPerPixel;
        const auto step = splitter.model.move(x, splitter.left, design_.frameWidth);
        if (!step) return true;
        splitter.left = step->left;
        setTwipGeometry(*splitter.handle,
                        {splitter.left, kSplitterDesign.top, kSplitterDesign.width, kSplitterDesign.height});
        if (step->columnShift != 0) SepMoveIngroup(*splitter.labels, *splitter.values, step->columnShift);
        return true;
    }
    default: return false;
    }
}

}  // namespace tarnwick
