#pragma once
// What the three procedure dialogs share (dlgExeProc, dlgExeOraProc, dlgExeJetProc): one row
// of a name label and a value box per input parameter in the frame "Input" and per output
// parameter in the frame "Output", a column splitter in each frame, Execute and Exit.
//
// The caller fills InParNames, OutParNames, parent_form, procName and the dialog's own fields,
// shows the dialog modally and unloads it afterwards. The rows are built when the dialog loads:
// at its showing, or at the first use of one of its row controls. Execute runs the dialog's own
// handler; its results go to parent_form, its output values into the output rows. Exit drops
// the references to the window and the dialog's own objects and hides the dialog.

#include "procedures/procedure_form_layout.h"

#include "common/framework/dialog_form.h"

#include <QPointer>

#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnwick {

class FormSubMain;

// What the notes box says: at design, after a run whose one result or several results went to
// the database window, and after a run that gave the window no rows but filled output rows (a
// function's value): the box then points at the rows, not at a window that shows none.
inline constexpr const char* kNotesDesignText = "Result recordset is in base window ";
inline constexpr const char* kNotesOneResult = "Result recordset is in base window";
inline constexpr const char* kNotesMultipleResults = "Multiple results in base window";
inline constexpr const char* kNotesOutputValues = "Results are in the Output frame";

// A list of controls of a frame, in row order, with their places in twips: the places are kept
// exact, so that moving columns again and again does not gather rounding.
class ControlColumn {
public:
    void append(QWidget& control, const TwipRect& place);
    std::size_t size() const { return controls_.size(); }
    QWidget& control(std::size_t row) const { return *controls_.at(row); }
    std::vector<TwipRect>& places() { return places_; }
    // Moves and sizes each control to its place.
    void apply();

private:
    std::vector<QWidget*> controls_;
    std::vector<TwipRect> places_;
};

class ProcedureParameterForm : public DialogForm {
public:
    ~ProcedureParameterForm() override;

    // --- filled by the caller before the dialog loads
    std::vector<std::string> InParNames;
    std::vector<std::string> OutParNames;
    QPointer<FormSubMain> parent_form;
    std::string procName;

    // The labels of col1 grow by dx; the boxes of col2 shrink by dx and move right by dx.
    void SepMoveIngroup(ControlColumn& col1, ControlColumn& col2, float dx);

    // --- controls; the row controls load the dialog first
    QGroupBox& FrameInput() const { return *FrameInput_; }
    QGroupBox& FrameOutput() const { return *FrameOutput_; }
    QLabel& cursor1() const { return *cursor1_; }
    QLabel& cursor2() const { return *cursor2_; }
    QLabel& InLabel(std::size_t row);
    QLineEdit& InText(std::size_t row);
    QLabel& OutLabel(std::size_t row);
    QLineEdit& OutText(std::size_t row);
    QLineEdit& Notes() const { return *Notes_; }
    QPushButton& OKButton() const { return *OKButton_; }
    QPushButton& CancelButton() const { return *CancelButton_; }

    // The dialog's height in twips, as its rows made it.
    float formHeight() const { return layout_.dialogHeight; }
    const ProcedureFormDesign& design() const { return design_; }

    // Builds the rows once; later calls do nothing.
    void ensureLoaded();
    void setVisible(bool visible) override;

    // "Exit".
    void CancelButton_Click();

protected:
    ProcedureParameterForm(ProgramContext& context, QWidget* parent, const ProcedureFormDesign& design);

    // "Execute": what each dialog does with the values typed.
    virtual void OKButton_Click() = 0;
    // Exit lets go of the window and of what the dialog's own fields hold.
    virtual void dropReferences();
    // The output row of that label caption (exact), none when there is none.
    QLineEdit* outputRowOf(const std::string& name) const;
    // The input rows' names and texts, in row order.
    std::vector<std::pair<std::string, std::string>> inputValues() const;
    // What the last run left, gone before the next one, so that nothing of it stays beside a
    // run that fails or is refused: the output rows' values, the notes box, Next Result, and the
    // results that it put into the database window.
    void forgetLastRun();
    // The run's results now stand in the database window.
    void noteResultsShown() { resultsShown_ = true; }

    // dlgExeProc's "Next Result"; none in the other dialogs.
    QPushButton* CmdNextButton() const { return CmdNext_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FrameSplitter {
        QLabel* handle = nullptr;
        ControlColumn* labels = nullptr;
        ControlColumn* values = nullptr;
        ColumnSplitter model;
        float left = 0;  // twips, exact
    };

    void buildDesign();
    QLabel& addSplitterHandle(QGroupBox& frame, const char* name);
    void buildRows(QGroupBox& frame, const char* labelArray, const char* textArray,
                   const std::vector<std::string>& names, const std::vector<TwipRect>& labelPlaces,
                   const std::vector<TwipRect>& textPlaces, ControlColumn& labels, ControlColumn& values,
                   bool readOnly);
    void fitNameColumn(FrameSplitter& splitter);
    void placeButtons();
    bool handleSplitterEvent(FrameSplitter& splitter, QEvent& event);

    const ProcedureFormDesign& design_;
    ProcedureFormLayout layout_;
    bool loaded_ = false;
    bool resultsShown_ = false;  // the last run's results stand in the database window
    float buttonShift_ = 0;      // twips the buttons and the dialog's width give the notes box

    QGroupBox* FrameInput_ = nullptr;
    QGroupBox* FrameOutput_ = nullptr;
    QLabel* cursor1_ = nullptr;
    QLabel* cursor2_ = nullptr;
    QLineEdit* Notes_ = nullptr;
    QPushButton* OKButton_ = nullptr;
    QPushButton* CancelButton_ = nullptr;
    QPushButton* CmdNext_ = nullptr;

    // the four lists of row controls
    ControlColumn inLabels_;
    ControlColumn inTexts_;
    ControlColumn outLabels_;
    ControlColumn outTexts_;
    FrameSplitter inputSplitter_;
    FrameSplitter outputSplitter_;
};

}  // namespace tarnwick
