/*
 * Asks how many rows of a large result to fetch and checks the answer before closing. The
 * constructor builds the controls while RowMax is still 0, so the explanation is written only in
 * showEvent, from the value the caller has set by then. accept turns the chosen option into
 * RowWanted and closes the dialog only when the answer is usable.
 */
#include "common/dialogs/dlg_row_max.h"

#include "common/framework/program_context.h"
#include "common/framework/window_placement.h"
#include "common/helpers/text_boxes.h"

#include "automation/engine_error.h"
#include "automation/variant.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tarnwick {

// The count appears twice, as the number of rows and as the upper limit: 2500 gives "2500 records
// ..." and "... between 1 and 2500."
std::string RowMaxExplanation(std::int32_t rowMax) {
    const std::string count = std::to_string(rowMax);
    return count + " records can be retrieve by the query.\r\n" +
           "If you do need all of them, choose 'retrieve all'.\r\n" +
           "If not, please choose 'retrieve top 100 records'.\r\n" +
           "100 is a default value, which can be replaced\r\n" + "by any number between 1 and " + count + ".";
}

DlgRowMax::DlgRowMax(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgRowMax") {
    setWindowTitle("Record Count Control");
    Text1_ = new QPlainTextEdit(this);
    Text1_->setObjectName("Text1");
    Text1_->setReadOnly(true);
    Text1_->setFrameShape(QFrame::NoFrame);
    Text1_->setBackgroundRole(QPalette::Window);
    QFont bold = Text1_->font();
    bold.setBold(true);
    Text1_->setFont(bold);
    Text1_->setMinimumSize(300, 100);

    auto* frame = new QGroupBox(this);
    frame->setObjectName("Frame1");
    // Both radio buttons have the group box as parent, which makes them exclude each other.
    Option1_ = new QRadioButton("retrieve top", frame);
    Option1_->setObjectName("Option1");
    Text2_ = new QLineEdit("100", frame);
    Text2_->setObjectName("Text2");
    Option2_ = new QRadioButton("retrieve all records", frame);
    Option2_->setObjectName("Option2");
    auto* options = new QGridLayout(frame);
    options->addWidget(Option1_, 0, 0);
    options->addWidget(Text2_, 0, 1);
    options->addWidget(new QLabel("records", frame), 0, 2);
    options->addWidget(Option2_, 1, 0, 1, 3);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    // accept is virtual, so the click runs the checks of DlgRowMax::accept, not just the closing
    // of QDialog.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Text1_, 0, 0);
    layout->addWidget(frame, 1, 0);
    layout->addWidget(ok, 2, 0, Qt::AlignHCenter);
    fixBorder();
    Option1_->setChecked(true);
}

void DlgRowMax::showEvent(QShowEvent* event) {
    Text1_->setPlainText(widgetText(RowMaxExplanation(RowMax)));
    if (QWidget* owner = parentWidget()) PlaceOverOwner(*this, *owner);
    DialogForm::showEvent(event);
}

void DlgRowMax::accept() {
    // The number box is not read for "all records", so an invalid text in it does no harm here.
    if (Option2_->isChecked()) {
        RowWanted = -1;
        DialogForm::accept();
        return;
    }
    try {
        // A text that does not convert to a 32-bit integer raises EngineError; its description is
        // shown and the dialog stays open for another try.
        RowWanted = automation::Variant(Text2_->text().toStdString()).toInt32();
    } catch (const automation::EngineError& error) {
        context().userInterface().message(error.description());
        return;
    }
    // Both limits are allowed: with RowMax 2500, 1 and 2500 pass, while 0 and 2501 bring the
    // message and leave the dialog open.
    if (RowWanted < 1 || RowWanted > RowMax) {
        context().userInterface().message("Invalid Number of Records specified.");
        return;
    }
    DialogForm::accept();
}

}  // namespace tarnwick
