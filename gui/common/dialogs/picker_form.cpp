/*
 * Supplies the building blocks from which a picker dialog is put together. A derived form creates
 * its input and buttons, passes them to one of the layout methods and sets the texts. Lists are
 * filled either from a query, whose rows are first gathered as names, or from names already read;
 * both ways end in the same fillList, which also reports an empty result.
 */
#include "common/dialogs/picker_form.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/helpers/list_controls.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/tarnwick.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tarnwick {

std::string CaptionObject(const std::string& caption) {
    const std::string trimmed = automation::Trim(caption);
    // Only the first blank splits: "Delete  Query" with two blanks still gives "Query", because
    // the rest is trimmed again.
    const std::size_t blank = trimmed.find(' ');
    return blank == std::string::npos ? trimmed : automation::Trim(trimmed.substr(blank + 1));
}

PickerForm::PickerForm(ProgramContext& context, QWidget* parent, const QString& formName)
    : DialogForm(context, parent, formName), ObjectLbl_(new QLabel(this)) {
    ObjectLbl_->setObjectName("ObjectLbl");
}

void PickerForm::setTexts(const std::string& caption, const std::string& label) {
    setWindowTitle(QString::fromStdString(caption));
    ObjectLbl_->setText(QString::fromStdString(label));
}

QComboBox& PickerForm::makeNameList() {
    auto& list = addControl<QComboBox>(*this, "ObjectCmb");
    makeTypedCombo(list);
    return list;
}

QPushButton& PickerForm::makeButton(const QString& caption, const char* name) {
    return addCommandButton(*this, name, caption);
}

// Call it once per form: it installs the form's layout, and Qt does not replace a layout that is
// already set.
void PickerForm::layOut(QWidget& input, QPushButton& first, QPushButton& second) {
    ObjectLbl_->setBuddy(&input);
    auto* layout = new QGridLayout(this);
    layout->addWidget(ObjectLbl_, 0, 0, 1, 2);
    layout->addWidget(&input, 1, 0, 1, 2);
    layout->addWidget(&first, 2, 0);
    layout->addWidget(&second, 2, 1);
    fixBorder();
}

void PickerForm::layOutWithOkCancel(QWidget& input) {
    QPushButton& ok = makeButton("OK", "OkCmd");
    ok.setDefault(true);
    QPushButton& cancel = makeButton("Cancel", "ExitCmd");
    // accept and reject are virtual, so a picker that overrides them gets these clicks.
    connect(&ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancel, &QPushButton::clicked, this, &QDialog::reject);
    layOut(input, ok, cancel);
}

bool PickerForm::fillList(QComboBox& list, std::string selectQuery, const std::string& caption,
                          const std::string& suffix) {
    // Names are gathered here first, so a failure halfway through the rows leaves the combo box
    // untouched.
    std::vector<std::string> names;
    try {
        std::shared_ptr<ado::Recordset> rows = context().engineCall().run(
            this, "Reading the list", [&] { return context().requireEngine().SQLRead(selectQuery); });
        RaiseIfClosed(rows, "The listing statement returned no records.");
        try {
            for (RewindRecordset(*rows); !rows->eof(); rows->moveNext())
                names.push_back(rows->fields().item(std::size_t{0}).value().toString());
        } catch (...) {  // any failure is raised again after this
            // Closes the recordset on the failure path too, then passes the error to the outer
            // handler, which turns it into false.
            CloseAdoObject(rows);
            throw;
        }
        CloseAdoObject(rows);
    } catch (const std::exception&) {
        return false;
    }
    return fillList(list, names, caption, suffix);
}

void PickerForm::dropListed(QComboBox& list, const QString& name) {
    // An exact match is tried first: with "Runs" and "runs" listed, "runs" drops the second, while
    // "RUNS" falls back to the first.
    int entry = list.findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry < 0) entry = list.findText(name, Qt::MatchFixedString);
    if (entry >= 0) list.removeItem(entry);
    // Qt moves the selection to a neighbour when the current entry is removed, so it is cleared
    // explicitly, and so is any typed text.
    list.setCurrentIndex(-1);
    list.clearEditText();
}

bool PickerForm::fillList(QComboBox& list, const std::vector<std::string>& names, const std::string& caption,
                          const std::string& suffix) {
    // Entries are appended; what the list already holds stays.
    AppendListTexts(list, EntryTexts(names));
    if (!names.empty()) return true;
    // The suffix must bring its own leading blank: "Delete Query" with " found." gives "No Query
    // found."
    context().userInterface().message("No " + CaptionObject(caption) + suffix);
    return false;
}

}  // namespace tarnwick
