/*
 * Asks for an object name and, for some groups, a second name that depends on the first.
 * SetDbSpecInfo decides between the two forms by the number of prompts in ParamName and shows or
 * hides the second pair of controls; the other methods read that choice back from Combo2's hidden
 * state. OK stores the names in ObjectNames and refuses blank ones, Cancel empties the list.
 */
#include "dbwindow/dlg_specific_info.h"

#include "dbwindow/db_specific_info.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"

#include "automation/vb_text.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace tarnwick {
namespace {

// Splits at commas and trims the parts: "Table, Column" gives "Table" and "Column". An empty text
// still gives one empty part, so the result always has a first element.
std::vector<std::string> prompts(const std::string& paramName) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto comma = paramName.find(',', start);
        // Without a further comma the count is larger than what is left, and substr cuts it to the
        // rest of the text.
        parts.push_back(automation::Trim(paramName.substr(start, comma - start)));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

template <typename Control>
Control& place(QWidget& dialog, const char* name, const TwipRect& rect) {
    Control& control = addControl<Control>(dialog, name);
    setTwipGeometry(control, rect);
    return control;
}

}  // namespace

DlgSpecificInfo::DlgSpecificInfo(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "dlgSpecificInfo"),
      Label1_(&place<QLabel>(*this, "Label1", {120, 120, 1455, 300})),
      Combo1_(&place<QComboBox>(*this, "Combo1", {120, 360, 3855, 315})),
      Label2_(&place<QLabel>(*this, "Label2", {120, 840, 1455, 300})),
      Combo2_(&place<QComboBox>(*this, "Combo2", {120, 1080, 3855, 315})) {
    setFixedSize(twipsToPixels(4065), twipsToPixels(3195));
    registerAs("dlgSpecificInfo");
    makeTypedCombo(*Combo1_);
    makeTypedCombo(*Combo2_);
    auto& cancel = place<QPushButton>(*this, "CancelButton", {480, 2640, 1215, 375});
    cancel.setText("Cancel");
    auto& ok = place<QPushButton>(*this, "OKButton", {2160, 2640, 1215, 375});
    ok.setText("OK");
    ok.setDefault(true);
    connect(&cancel, &QPushButton::clicked, this, &DlgSpecificInfo::reject);
    connect(&ok, &QPushButton::clicked, this, &DlgSpecificInfo::accept);
    connect(Combo1_, &QComboBox::activated, this, [this] { Combo1_Click(); });
}

void DlgSpecificInfo::SetDbSpecInfo(DbSpecInfo* spec) {
    specInfo_ = spec;
    // Letting the group go keeps the labels and the visibility of Combo2 as they were.
    if (!spec) return;
    const auto parts = prompts(spec->ParamName);
    Label1_->setText(QString::fromStdString(parts.front()));
    // A third or later prompt is ignored, as there are only two combo boxes.
    const bool twoSteps = parts.size() >= 2;
    if (twoSteps) Label2_->setText(QString::fromStdString(parts[1]));
    Label2_->setVisible(twoSteps);
    Combo2_->setVisible(twoSteps);
}

void DlgSpecificInfo::Combo1_Click() {
    // isHidden() reports an explicit hide, so it gives the right answer even while the dialog
    // itself is not on screen, where isVisible() would be false.
    if (Combo2_->isHidden() || Combo1_->currentText().isEmpty() || !specInfo_) return;
    specInfo_->LoadList(*Combo2_, Combo1_->currentText().toStdString());
}

void DlgSpecificInfo::accept() {
    ObjectNames.clear();
    ObjectNames.push_back(Combo1_->currentText().toStdString());
    if (!Combo2_->isHidden()) ObjectNames.push_back(Combo2_->currentText().toStdString());
    for (const std::string& name : ObjectNames) {
        // Trimming serves the test only; the names are stored with their blanks as typed.
        if (automation::Trim(name).empty()) {
            context().userInterface().message("Blank object name is not allowed");
            return;
        }
    }
    DialogForm::accept();
}

void DlgSpecificInfo::reject() {
    ObjectNames.clear();
    DialogForm::reject();
}

}  // namespace tarnwick
