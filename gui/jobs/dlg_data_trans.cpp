/*
 * Builds the data management window, fills it from a stored job and turns its boxes back into one.
 * Init or the Load button reads a job through JobStore and hands it to showJob; saving goes the
 * other way, from GatherJobFields through saveWith to an insert or an update. The name in
 * openedJobName_ decides between those two, and userId_ says for whom the store is opened.
 * Programmatic changes to the check boxes and the job type do not raise the signals connected
 * here, so code that sets them must call the matching handler itself.
 */
#include "jobs/dlg_data_trans.h"
#include "common/store/app_db_statements.h"

#include "common/framework/placed_controls.h"
#include "jobs/dlg_col_edit2.h"
#include "jobs/job_pickers.h"

#include "main/dlg_add_user.h"
#include "main/form_main.h"

#include "common/framework/form_conventions.h"
#include "common/framework/my_msg_box.h"
#include "common/framework/program_context.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

// Sizes and positions are in twips, 1440 to the inch, so 7560 is a width of 5.25 inches. They
// become pixels only through twipsToPixels or the placing helpers.
constexpr int kWidthTwips = 7560;
constexpr int kHeightTwips = 5460;
// Stands in the job's source table field when the source is a query; the query text is then kept
// in the source fields. GatherJobFields writes it and showJob recognises it, so a changed value
// would make query jobs already stored look like table jobs.
constexpr const char* kSourceByQuery = "SOURCE_BY_QUERY";

// Boxes that hold only spaces count as empty wherever these helpers feed a check.
std::string trimmed(const QLineEdit& box) { return automation::Trim(box.text().toStdString()); }
std::string trimmed(const QPlainTextEdit& box) { return automation::Trim(box.toPlainText().toStdString()); }

}  // namespace

// The control pointers have no initial value, so the build calls must come before connectControls
// and before any handler runs. The handlers called further down already use controls of both
// pages.
DlgDataTrans::DlgDataTrans(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgDataTrans") {
    setWindowTitle("Data Management ");
    setModal(false);
    buildDefinitionPage();
    buildExecutionPage();
    buildButtons();
    connectControls();
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));

    // the window's load
    QueryOption_Click();
    // Clear lies on the same spot as Save, and View Log on the same spot as Exchange, so at most
    // one of each pair should be visible.
    ClearCmd_->hide();
    ViewLogCmd_->hide();
    ExchangeCmd_->hide();
    const JobTypeNames& names = context.jobTypeNames();
    // The entries appear in the order 0, 1, 5, 2 of the type names, so a combo box index is not an
    // index into names.
    for (std::size_t index : {0, 1, 5, 2}) JobTypeCmb_->addItem(QString::fromStdString(names[index]));
    // With no entry chosen jobType() returns an empty text until the user or SelectJobType picks
    // one.
    JobTypeCmb_->setCurrentIndex(-1);
    registerNumbered(OpenForms::NumberPlace::AfterKind);
    unloadOnClose();
    // Both pages occupy the same rectangle, so showing one and hiding the other switches pages
    // without moving anything.
    setTwipGeometry(*Frame2_, twipGeometry(*Frame1_));
    IsLoaded = true;
    Frame1_->show();
    Frame2_->hide();
    // setChecked does not raise clicked, so the handler is called directly afterwards to bring up
    // the column editor.
    EditorOn_->setChecked(true);
    EditorOn_Click();
}

void DlgDataTrans::buildDefinitionPage() {
    Frame1_ = &placedControl<QGroupBox>(*this, "Frame1", {120, 60, 7320, 4560});
    Frame1_->setTitle("Job Information");
    QGroupBox& page = *Frame1_;
    placedCaption(page, "LabelJobType", "Job Type", {120, 330, 1200, 255});
    JobTypeCmb_ = &placedControl<QComboBox>(page, "JobTypeCmb", {1380, 300, 2400, 315});
    placedCaption(page, "LabelJobName", "Job Name", {3960, 330, 960, 255});
    JobNameTxt_ = &placedControl<QLineEdit>(page, "JobNameTxt", {4920, 300, 2250, 315});
    // The source table and filter rows share their area with the query box built below;
    // QueryOption_Click decides which of them is visible.
    LabelSource_ = &placedCaption(page, "LabelSource", "Source Table", {120, 750, 1200, 255});
    TxtStable_ = &placedControl<QLineEdit>(page, "TxtStable", {1380, 720, 5790, 315});
    LabelSFilter_ = &placedCaption(page, "LabelSFilter", "Source Filter", {120, 1170, 1200, 255});
    TxtSFilter_ = &placedControl<QLineEdit>(page, "TxtSFilter", {1380, 1140, 5790, 315});
    LabelQuery_ = &placedCaption(page, "LabelQuery", "Query as Source", {120, 750, 1200, 255});
    TextQuery_ = &placedControl<QPlainTextEdit>(page, "TextQuery", {1380, 720, 5790, 735});
    placedCaption(page, "LabelTarget", "Target Table", {120, 1590, 1200, 255});
    TxtDtable_ = &placedControl<QLineEdit>(page, "TxtDtable", {1380, 1560, 5790, 315});
    placedCaption(page, "LabelDFilter", "Target Filter", {120, 2010, 1200, 255});
    TxtDFilter_ = &placedControl<QLineEdit>(page, "TxtDFilter", {1380, 1980, 5790, 315});
    placedCaption(page, "LabelDesc", "Description", {120, 2430, 1200, 255});
    DescTxt_ = &placedControl<QPlainTextEdit>(page, "DescTxt", {1380, 2400, 5790, 900});
    // Must exist before a job type is applied, because SelectJobType, showJob and the combo box
    // handler all use it without a null check.
    options_ = std::make_unique<JobOptionBoxes>(page);
    EditorOn_ = &placedCaption<QCheckBox>(page, "EditorOn", "Use Editing Tool", {1380, 3885, 1900, 315});
    QueryOption_ = &placedCaption<QCheckBox>(page, "QueryOption", "Use Query as Source", {3330, 3885, 2500, 315});
    LoadCmd_ = &placedButton(page, "LoadCmd", "Load", {5970, 3855, 1200, 375});
}

void DlgDataTrans::buildExecutionPage() {
    Frame2_ = &placedControl<QGroupBox>(*this, "Frame2", {120, 60, 7320, 4560});
    Frame2_->setTitle("Job Execusion");
    QGroupBox& page = *Frame2_;
    placedCaption(page, "LabelLogFile", "Log File Name", {120, 330, 1380, 255});
    LogFileTxt_ = &placedControl<QLineEdit>(page, "LogFileTxt", {1560, 300, 4890, 315});
    LogFileCmd_ = &placedButton(page, "LogFileCmd", "...", {6510, 300, 660, 315});
    placedCaption(page, "LabelResult", "Result Summary", {120, 750, 1500, 255});
    txtResult_ = &placedControl<QPlainTextEdit>(page, "txtResult", {120, 1020, 7050, 3390});
    // Long result lines stay whole and are reached by scrolling; with the fixed-pitch font below,
    // text aligned by spaces keeps its columns.
    txtResult_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtResult_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtResult_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    txtResult_->setFont(fixed);
}

// Save and Clear share the left position 2760, Exchange and View Log share 4080. Visibility alone
// tells them apart.
void DlgDataTrans::buildButtons() {
    RunCmd_ = &placedButton(*this, "RunCmd", "Execute", {120, 4800, 1200, 375});
    SwitchCmd_ = &placedButton(*this, "SwitchCmd", "Switch", {1440, 4800, 1200, 375});
    SaveCmd_ = &placedButton(*this, "SaveCmd", "Save", {2760, 4800, 1200, 375});
    ClearCmd_ = &placedButton(*this, "ClearCmd", "Clear", {2760, 4800, 1200, 375});
    ExchangeCmd_ = &placedButton(*this, "ExchangeCmd", "Exchange", {4080, 4800, 1200, 375});
    ViewLogCmd_ = &placedButton(*this, "ViewLogCmd", "View Log", {4080, 4800, 1200, 375});
    CmdExit_ = &placedButton(*this, "CmdExit", "Exit", {6240, 4800, 1200, 375});
}

void DlgDataTrans::connectControls() {
    // Drops the checked flag that clicked carries, so handlers without parameters can be
    // connected. The call goes through a member pointer, so a virtual handler such as reject still
    // reaches an override.
    const auto onClick = [this](QAbstractButton& control, void (DlgDataTrans::*handler)()) {
        connect(&control, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    // activated comes only from a choice by the user, not from setCurrentIndex. That is why
    // SelectJobType applies the type itself.
    connect(JobTypeCmb_, &QComboBox::activated, this, [this] { options_->ApplyJobType(jobType()); });
    onClick(*EditorOn_, &DlgDataTrans::EditorOn_Click);
    onClick(*QueryOption_, &DlgDataTrans::QueryOption_Click);
    onClick(*LoadCmd_, &DlgDataTrans::LoadCmd_Click);
    onClick(*SaveCmd_, &DlgDataTrans::SaveCmd_Click);
    onClick(*ExchangeCmd_, &DlgDataTrans::ExchangeCmd_Click);
    onClick(*CmdExit_, &DlgDataTrans::reject);
    onClick(*RunCmd_, &DlgDataTrans::RunCmd_Click);
    onClick(*SwitchCmd_, &DlgDataTrans::SwitchCmd_Click);
    onClick(*ClearCmd_, &DlgDataTrans::ClearCmd_Click);
    onClick(*ViewLogCmd_, &DlgDataTrans::ViewLogCmd_Click);
    onClick(*LogFileCmd_, &DlgDataTrans::LogFileCmd_Click);
}

// --- opening and closing

bool DlgDataTrans::Init(const std::string& uid, const std::string& jname, const std::string& jtype) {
    // Works on a copy of the name because a user without an id always gets a new job, whatever
    // name was passed. An empty name leads to the new-job branch, where only the job type is
    // preselected.
    std::string name = jname;
    if (uid.empty()) {
        DlgAddUser::OfferRegistration(context(), this);
        name.clear();
    }
    // Kept for later saves: saveWith opens the store with this id, not with the context's current
    // one.
    userId_ = uid;
    // An empty name here makes the next save an insert; a filled one makes it an update as long as
    // the name box still agrees.
    openedJobName_ = name;
    if (name.empty()) {
        SelectJobType(jtype);
        return true;
    }
    // A failure while reading is not caught here. LoadCmd_Click shows it for its own call; other
    // callers have to handle it.
    if (const std::optional<DataTransJob> job = JobStore(AppDatabaseOf(context(), this), uid).readDataTransJob(name))
        showJob(*job, name);
    return true;
}

// Every box takes the job's value, an empty (Null) one as an empty box, so that nothing of a
// job shown before stays to be run or saved with this one. A Null action code leaves the job
// type's first checks.
void DlgDataTrans::showJob(const DataTransJob& job, const std::string& jobName) {
    // For a query job sourceFields holds the whole query, so it goes to the query box and the
    // table box is emptied.
    const bool byQuery = job.sourceTable == kSourceByQuery;
    QueryOption_->setChecked(byQuery);
    // setChecked raises no clicked signal, so the visible controls are switched by hand.
    QueryOption_Click();
    TextQuery_->setPlainText(byQuery ? QString::fromStdString(job.sourceFields) : QString());
    // Table and fields are joined into one text: table ORDERS with fields ID,QTY shows as
    // ORDERS(ID,QTY). GatherJobFields takes such a text apart again with SplitTableText.
    TxtStable_->setText(byQuery ? QString() : QString::fromStdString(job.sourceTable + "(" + job.sourceFields + ")"));
    TxtSFilter_->setText(QString::fromStdString(job.sourceFilter));
    TxtDtable_->setText(QString::fromStdString(job.targetTable + "(" + job.targetFields + ")"));
    TxtDFilter_->setText(QString::fromStdString(job.targetFilter));
    // Type and option boxes are reset first because SelectJobType changes nothing when the stored
    // type is empty or not in the list; the previous job's type would otherwise stay.
    JobTypeCmb_->setCurrentIndex(-1);
    options_->ShowNoJobType();
    SelectJobType(job.jobType);
    JobNameTxt_->setText(QString::fromStdString(jobName));
    // Has to follow SelectJobType: the code is read against the type now chosen, and applying the
    // type afterwards could replace the checks set here.
    if (!job.nulls.actionCode) options_->ChecksFromActionCode(jobType(), job.actionCode);
    DescTxt_->setPlainText(QString::fromStdString(job.description));
}

void DlgDataTrans::EditorOn_Click() {
    // The half-ticked state is neither on nor off, so the column editor is left as it is.
    if (EditorOn_->checkState() == Qt::PartiallyChecked) return;
    ShowColumnEditor(context(), *this, *this, EditorOn_->isChecked());
}

void DlgDataTrans::reject() {
    // The editor is looked up among loaded instances, so leaving the window does not create one
    // just to hide it.
    if (DlgColEdit2* editor = context().loadedInstance<DlgColEdit2>()) editor->hide();
    hide();
}

// --- job type and options

std::string DlgDataTrans::jobType() const { return automation::Trim(JobTypeCmb_->currentText().toStdString()); }

// The text must equal an entry exactly, case included. If it is empty or unknown, the present
// choice and its option boxes stay, which lets callers pass an empty type for no preference.
void DlgDataTrans::SelectJobType(const std::string& type) {
    if (automation::Trim(type).empty()) return;
    const int index = JobTypeCmb_->findText(QString::fromStdString(type), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) return;
    JobTypeCmb_->setCurrentIndex(index);
    options_->ApplyJobType(jobType());
}

void DlgDataTrans::QueryOption_Click() {
    const bool query = QueryOption_->isChecked();
    TextQuery_->setVisible(query);
    LabelQuery_->setVisible(query);
    for (QWidget* control : std::initializer_list<QWidget*>{TxtSFilter_, TxtStable_, LabelSFilter_, LabelSource_})
        control->setVisible(!query);
    if (!query) return;
    // The query box covers both rows it replaces, from the top of the table box to the bottom of
    // the filter box. With the positions built above that is 720 to 1455, a height of 735.
    const TwipRect table = twipGeometry(*TxtStable_);
    const TwipRect filter = twipGeometry(*TxtSFilter_);
    setTwipGeometry(*TextQuery_, {table.left, table.top, table.width, filter.bottom() - table.top});
}

void DlgDataTrans::ExchangeCmd_Click() {
    // The source text is held aside because the next line overwrites it. The swap touches the two
    // table texts only; both filters keep their places.
    const QString source = TxtStable_->text();
    TxtStable_->setText(TxtDtable_->text());
    TxtDtable_->setText(source);
}

// --- load and save

void DlgDataTrans::LoadCmd_Click() {
    try {
        // The picker lists jobs for the user now in the context, and Init then takes that id over
        // as the window's own.
        const std::string uid = context().userId();
        if (uid.empty()) return;
        std::string chosen;
        {
            // The picker lives in its own block so that it is gone before the job is read and
            // shown.
            DlgGetJobItem picker(context(), this);
            if (!picker.Init(uid, DataJobTypes())) return;
            picker.exec();
            if (!picker.ok) return;
            chosen = picker.SelectedItem;
        }
        // No job type is passed because the stored job brings its own.
        Init(uid, chosen, "");
    } catch (const std::exception&) {
        showError(zelk::CurrentErrorDescription());
    }
}

// Reads the boxes without changing them and reports the first problem as text. A table text that
// cannot be split returns at once, with the job only partly filled, so callers must look at error
// before using job.
DlgDataTrans::Gathered DlgDataTrans::GatherJobFields() const {
    Gathered gathered;
    DataTransJob& job = gathered.job;
    job.jobName = trimmed(*JobNameTxt_);
    job.jobType = jobType();
    if (QueryOption_->isChecked()) {
        job.sourceTable = kSourceByQuery;
        job.sourceFields = TextQuery_->toPlainText().toStdString();
    } else {
        TableText source = SplitTableText(TxtStable_->text().toStdString());
        if (!source.error.empty()) return {job, source.error};
        job.sourceTable = source.table;
        job.sourceFields = source.fields;
    }
    TableText target = SplitTableText(TxtDtable_->text().toStdString());
    if (!target.error.empty()) return {job, target.error};
    job.targetTable = target.table;
    job.targetFields = target.fields;
    job.sourceFilter = trimmed(*TxtSFilter_);
    job.targetFilter = trimmed(*TxtDFilter_);
    job.description = trimmed(*DescTxt_);
    job.actionCode = options_->ActionCodeFromChecks(job.jobType);
    // Only the first gap is reported, in the order source, then target. For a query the source
    // table is the marker and never empty, so an empty query is caught by the test on the source
    // fields.
    if (job.sourceTable.empty())
        gathered.error = "Missing source table name.";
    else if (job.sourceFields.empty())
        gathered.error = "Missing soource fields.";
    else if (job.targetTable.empty())
        gathered.error = "Missing target table name.";
    else if (job.targetFields.empty())
        gathered.error = "Missing target fields.";
    return gathered;
}

// Shared by insert and update, which differ only in whether the name must be free and in the store
// call. The order matters: incomplete fields and a wrong name state end the save before the store
// is opened.
template <typename Write>
std::string DlgDataTrans::saveWith(bool nameMustBeNew, Write&& write) {
    const Gathered gathered = GatherJobFields();
    if (!gathered.error.empty()) return gathered.error;
    FormMain& main = context().defaultInstance<FormMain>();
    // Stands outside the try block, so a failure of this check travels up to SaveCmd_Click.
    const bool isNew = main.JobNameIsNew(gathered.job.jobName, "JOB");
    if (nameMustBeNew && !isNew) return "This job name is used already. Job name must be unique.";
    if (!nameMustBeNew && isNew) return "This job does not exists and cannot be updated.";
    try {
        // The database is obtained and the store made inside the try block, so a failure there
        // comes back as text just like a failed write.
        write(JobStore(AppDatabaseOf(context(), this), userId_), gathered.job);
    } catch (const std::exception&) {
        return zelk::CurrentErrorDescription();
    }
    return {};
}

std::string DlgDataTrans::InsertJob() {
    return saveWith(true, [](JobStore store, const DataTransJob& job) { store.insertDataTransJob(job); });
}

std::string DlgDataTrans::UpdateJob() {
    return saveWith(false, [](JobStore store, const DataTransJob& job) { store.updateDataTransJob(job); });
}

void DlgDataTrans::SaveCmd_Click() {
    ui::UserInterface& ui = context().userInterface();
    const std::string name = trimmed(*JobNameTxt_);
    if (name.empty()) {
        ui.message("Job name is missing");
        return;
    }
    std::string error;
    try {
        // Case is ignored, so a job opened as Load1 and saved as LOAD1 is an update, not a new
        // job.
        if (!openedJobName_.empty() && automation::UCase(name) == automation::UCase(openedJobName_)) {
            error = UpdateJob();
        } else {
            // The question comes only when a job was opened under another name. Any answer but Yes
            // ends the save with nothing written and openedJobName_ unchanged.
            if (!openedJobName_.empty() && ui.question("Job name has been changed. Save it as a new job?", "",
                                                       ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes)
                return;
            error = InsertJob();
            // the window holds the job it saved: the next save updates it
            if (error.empty()) openedJobName_ = name;
        }
    } catch (const std::exception&) {
        // the name check could not read the job list: nothing was written
        error = zelk::CurrentErrorDescription();
    }
    if (!error.empty()) showError(error);
}

// Makes the source and target texts for a run. If a side is missing it is named in the message
// box, and the result goes back with that side empty so that complete() is false.
DlgDataTrans::Definitions DlgDataTrans::BuildDefinitions() {
    Definitions definitions{QueryOption_->isChecked() ? trimmed(*TextQuery_) : trimmed(*TxtStable_),
                            trimmed(*TxtDtable_)};
    const char* missing = definitions.source.empty()   ? "Source not defined"
                          : definitions.target.empty() ? "Target table not defined"
                                                       : nullptr;
    if (missing) {
        myMsgBox& box = context().defaultInstance<myMsgBox>();
        box.Message().setText(missing);
        // show() does not wait for the user, so the function returns while the message is still
        // open.
        box.show();
        box.raise();
        return definitions;
    }
    // A filter is appended after the word on: T(A) with filter A>5 becomes T(A) on A>5. In query
    // mode the hidden source filter is ignored even if it still holds text.
    if (!QueryOption_->isChecked() && !trimmed(*TxtSFilter_).empty())
        definitions.source += " on " + trimmed(*TxtSFilter_);
    if (!trimmed(*TxtDFilter_).empty()) definitions.target += " on " + trimmed(*TxtDFilter_);
    return definitions;
}

void DlgDataTrans::showError(const std::string& error) { context().userInterface().message(error); }

}  // namespace tarnwick
