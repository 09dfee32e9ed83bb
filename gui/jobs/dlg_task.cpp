#include "jobs/dlg_task.h"
#include "common/store/app_db_statements.h"

#include "core/jobs/job_store.h"

#include "main/form_main.h"

#include "common/framework/open_forms.h"
#include "common/framework/placed_controls.h"
#include "common/framework/program_context.h"
#include "common/helpers/date_time_patterns.h"
#include "common/helpers/list_controls.h"
#include "common/system/text_file_viewer.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwick {
namespace {

constexpr int kWidthTwips = 7800;
constexpr int kHeightTwips = 6345;
constexpr const char* kCaption = "Task Management";
// Digits in every field; an untouched box shows its prompt characters, "__-__-____ __:__:__".
constexpr const char* kTimeMask = "00-00-0000 00:00:00;_";
constexpr const char* kJobNotListed =
    "Error! The selected JOB_NAME in the task list is not found in the job name ComboBox ";

// The pattern of a caption "Asking Time(mm-dd-yyyy hh:mm:ss)": after its first "(", trimmed,
// without the closing parenthesis.
std::string captionPattern(const QString& caption) {
    const std::string text = caption.toStdString();
    const std::size_t open = text.find('(');
    std::string pattern = automation::Trim(open == std::string::npos ? text : text.substr(open + 1));
    if (!pattern.empty()) pattern.pop_back();
    return pattern;
}

// The entry of the combo box equal to the text in upper case; -1 when there is none.
int FindComboItem(const QComboBox& box, const std::string& text) {
    for (int index = 0; index < box.count(); ++index)
        if (automation::equalsNoCase(box.itemText(index).toStdString(), text)) return index;
    return -1;
}

// The height in twips of a read-only text box (a sunken frame round a document with its
// margin) that shows that many lines of the window's font.
float notesHeightFor(const QWidget& window, int lines) {
    constexpr int kDocumentMargin = 4;  // a text document's own margin round its text
    const int frame = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &window);
    return pixelsToTwips(lines * window.fontMetrics().lineSpacing() + 2 * (kDocumentMargin + frame));
}

QLineEdit& timeBox(QWidget& parent, const char* name, const TwipRect& rect) {
    QLineEdit& box = placedControl<QLineEdit>(parent, name, rect);
    box.setInputMask(kTimeMask);
    return box;
}

}  // namespace

DlgTask::DlgTask(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgTask") {
    setWindowTitle(kCaption);
    setModal(false);
    buildControls();
    connectControls();
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    ReadLogCmd_->setEnabled(false);
}

void DlgTask::buildControls() {
    TaskFrame_ = &placedControl<QGroupBox>(*this, "TaskFrame", {120, 60, 3480, 6165});
    TaskFrame_->setTitle("Task List");
    TaskView_ = &placedControl<QTreeWidget>(*TaskFrame_, "TaskView", {120, 300, 3240, 5745});
    TaskView_->setSelectionMode(QAbstractItemView::SingleSelection);
    TaskView_->setAllColumnsShowFocus(true);
    float width = 0;
    AddListViewColumns(*TaskView_, {"JOB_NAME", "STATUS"}, width);
    TaskView_->header()->resizeSection(0, twipsToPixels(1980));

    DefinitionFrame_ = &placedControl<QGroupBox>(*this, "DefinitionFrame", {3720, 60, 3960, 5190});
    DefinitionFrame_->setTitle("Task Definition");
    buildDefinitionControls(*DefinitionFrame_);

    ReadLogCmd_ = &placedButton(*this, "ReadLogCmd", "View Log", {3720, 5370, 930, 375});
    DelTaskCmd_ = &placedButton(*this, "DelTaskCmd", "Delete", {4730, 5370, 930, 375});
    ApplyCmd_ = &placedButton(*this, "ApplyCmd", "Apply", {5740, 5370, 930, 375});
    RefreshCmd_ = &placedButton(*this, "RefreshCmd", "Refresh", {6750, 5370, 930, 375});
    ExitCmd_ = &placedButton(*this, "ExitCmd", "Exit", {6750, 5850, 930, 375});
    FitButtonRow({ReadLogCmd_, DelTaskCmd_, ApplyCmd_, RefreshCmd_});
}

// The definition's rows, each a caption over its box: the first caption at 300 twips and, by
// design, a row every 660; the last box, Notes, ends 120 above the frame's bottom. Notes shows
// three lines of a failed run's reason whole: where the font needs more room than the design's
// two lines, the rows above close up to give it.
void DlgTask::buildDefinitionControls(QGroupBox& frame) {
    constexpr float kFirstTop = 300;
    constexpr float kCaptionHeight = 255;
    constexpr float kNotesBottom = 5070;
    constexpr int kRowsAboveNotes = 6;
    const float notesCaptionTop = kNotesBottom - std::max(555.0F, notesHeightFor(frame, 3)) - kCaptionHeight;
    // whole pixels, so that every row lies as far below the one above it
    const float pitch =
        std::min(660.0F, std::floor((notesCaptionTop - kFirstTop) / kRowsAboveNotes / kTwipsPerPixel) * kTwipsPerPixel);
    const auto caption = [&](int row) { return kFirstTop + static_cast<float>(row) * pitch; };
    const auto box = [&](int row) { return caption(row) + kCaptionHeight; };

    placedCaption(frame, "Label1", "Job Name", {120, caption(0), 3720, 255});
    JobNameCombo_ = &placedControl<QComboBox>(frame, "JobNameCombo", {120, box(0), 3720, 315});
    placedCaption(frame, "Label2", "Log File Name", {120, caption(1), 3720, 255});
    LogFileText_ = &placedControl<QLineEdit>(frame, "LogFileText", {120, box(1), 3240, 315});
    SelFileCmd_ = &placedButton(frame, "SelFileCmd", "...", {3420, box(1), 420, 315});
    placedCaption(frame, "Label4", "Status", {120, caption(2), 3720, 255});
    StatusCombo_ = &placedControl<QComboBox>(frame, "StatusCombo", {120, box(2), 3720, 315});
    Label3_ = &placedCaption(frame, "Label3", "Asking Time(mm-dd-yyyy hh:mm:ss)", {120, caption(3), 3720, 255});
    AskingTimeText_ = &timeBox(frame, "AskingTimeText", {120, box(3), 3720, 315});
    placedCaption(frame, "Label5", "Run Time( mm-dd-yyyy hh:mm:ss)", {120, caption(4), 3720, 255});
    RunTimeText_ = &timeBox(frame, "RunTimeText", {120, box(4), 3720, 315});
    RunTimeText_->setReadOnly(true);
    placedCaption(frame, "Label6", "Time Used (seconds)", {120, caption(5), 3720, 255});
    TimeUsedText_ = &placedControl<QLineEdit>(frame, "TimeUsedText", {120, box(5), 3720, 315});
    TimeUsedText_->setReadOnly(true);
    // what the last run left: why it failed, when it did
    placedCaption(frame, "Label7", "Notes", {120, caption(6), 3720, 255});
    NotesText_ = &placedControl<QPlainTextEdit>(frame, "NotesText", {120, box(6), 3720, kNotesBottom - box(6)});
    NotesText_->setReadOnly(true);
}

void DlgTask::connectControls() {
    const auto onClick = [this](QAbstractButton& control, auto handler) {
        connect(&control, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(*ApplyCmd_, &DlgTask::ApplyCmd_Click);
    onClick(*DelTaskCmd_, &DlgTask::DelTaskCmd_Click);
    onClick(*RefreshCmd_, &DlgTask::RefreshCmd_Click);
    onClick(*ReadLogCmd_, &DlgTask::ReadLogCmd_Click);
    onClick(*SelFileCmd_, &DlgTask::SelFileCmd_Click);
    onClick(*ExitCmd_, &DlgTask::reject);
    // a job selected by a command counts as the user's pick
    connect(JobNameCombo_, &QComboBox::currentIndexChanged, this, [this] { JobNameCombo_Click(); });
    connect(StatusCombo_, &QComboBox::activated, this, [this] { StatusCombo_Click(); });
    connect(TaskView_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* entry) { TaskView_Click(entry); });
}

// --- opening and closing

bool DlgTask::Init() {
    userId_ = context().userId();
    if (userId_.empty()) return false;
    if (!IsLoaded) {
        formKey_ = context().openForms().AddNumbered(*this, "dlgTask", OpenForms::NumberPlace::AfterKind);
        IsLoaded = true;
        datePattern_ = captionPattern(Label3_->text());
    }
    try {
        fillJobList();
        fillStatusChoices({"WAITING", "INACTIVE"});
        fillTaskList();
    } catch (const std::exception&) {
        showMessage(zelk::CurrentErrorDescription());
        return false;
    }
    lastChosenJob_.clear();
    return true;
}

void DlgTask::reject() {
    hide();
    Unload(*this);
}

void DlgTask::closeEvent(QCloseEvent* event) {
    if (!IsUnloading(*this)) {
        event->ignore();
        Unload(*this);
        return;
    }
    DialogForm::closeEvent(event);
    if (event->isAccepted() && !formKey_.empty()) {
        context().openForms().Remove(formKey_);
        formKey_.clear();
    }
}

FormMain& DlgTask::main() const { return context().defaultInstance<FormMain>(); }

JobStore DlgTask::store() { return JobStore(AppDatabaseOf(context(), this), userId_); }

void DlgTask::showMessage(const std::string& text, bool captioned) {
    context().userInterface().message(text, captioned ? kCaption : "");
}

// --- lists and modes

void DlgTask::fillStatusChoices(std::initializer_list<const char*> statuses) {
    const QSignalBlocker quiet(StatusCombo_);
    StatusCombo_->clear();
    for (const char* status : statuses) StatusCombo_->addItem(status);
    StatusCombo_->setCurrentIndex(-1);
}

// The user's jobs in the order read; the job shown before, when it is still one of them, stays
// shown without the pick's handling, and none is shown otherwise.
void DlgTask::fillJobList() {
    const std::vector<std::string> jobs = store().jobNames();
    const std::string shown =
        JobNameCombo_->currentIndex() < 0 ? std::string() : JobNameCombo_->currentText().toStdString();
    const QSignalBlocker quiet(JobNameCombo_);
    JobNameCombo_->clear();
    AddItemsToControl(*JobNameCombo_, jobs, context().userInterface());
    JobNameCombo_->setCurrentIndex(shown.empty() ? -1 : FindComboItem(*JobNameCombo_, shown));
}

// The user's tasks in the order read, none selected.
void DlgTask::fillTaskList() {
    const std::vector<TaskEntry> tasks = store().taskList();
    TaskView_->clear();
    for (const TaskEntry& task : tasks) {
        AddListViewRow(*TaskView_, {task.jobName, task.status});
        showEntryStatus(*TaskView_->topLevelItem(TaskView_->topLevelItemCount() - 1), task.status, task.notes);
    }
    selectTaskEntry(nullptr);
}

void DlgTask::showEntryStatus(QTreeWidgetItem& entry, const std::string& status, const std::string& notes) {
    entry.setText(kStatusColumn, QString::fromStdString(status));
    const bool failed = status == "DONE" && IsFailedRun(notes);
    const QString why = failed ? QString::fromStdString(notes) : QString();
    entry.setIcon(kStatusColumn,
                  failed ? entry.treeWidget()->style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    for (int column : {0, kStatusColumn}) {
        entry.setToolTip(column, why);
        entry.setData(column, Qt::ForegroundRole, failed ? QVariant(QColor(Qt::darkRed)) : QVariant());
    }
}

// The entry alone selected and current; none for no entry.
void DlgTask::selectTaskEntry(QTreeWidgetItem* entry) {
    TaskView_->clearSelection();
    TaskView_->setCurrentItem(entry);
    if (entry) entry->setSelected(true);
}

// Keys are job names, which the store compares without regard to case.
QTreeWidgetItem* DlgTask::taskEntry(const std::string& jobName) const {
    for (int row = 0; row < TaskView_->topLevelItemCount(); ++row)
        if (automation::equalsNoCase(listViewKey(*TaskView_, row), jobName)) return TaskView_->topLevelItem(row);
    return nullptr;
}

QTreeWidgetItem* DlgTask::selectedTaskEntry() const {
    const QList<QTreeWidgetItem*> selected = TaskView_->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void DlgTask::SetEditMode() {
    ApplyCmd_->setText(submitMode_ ? "Submit" : "Update");
    DelTaskCmd_->setVisible(!submitMode_);
    ReadLogCmd_->setVisible(!submitMode_);
    if (submitMode_) fillStatusChoices({"WAITING", "INACTIVE"});
}

void DlgTask::setSubmitMode(bool submit) {
    submitMode_ = submit;
    SetEditMode();
}

void DlgTask::clearEntries() {
    LogFileText_->clear();
    AskingTimeText_->clear();
    RunTimeText_->clear();
    TimeUsedText_->clear();
    NotesText_->clear();
}

// The job list on the job without the pick's handling; "" or a job not listed shows none.
void DlgTask::showJobInList(const std::string& jobName) {
    const QSignalBlocker quiet(JobNameCombo_);
    JobNameCombo_->setCurrentIndex(FindListEntry(*JobNameCombo_, jobName));
}

// --- the user's picks

void DlgTask::JobNameCombo_Click() {
    const std::string job = JobNameCombo_->currentText().toStdString();
    if (job == lastChosenJob_) return;
    QTreeWidgetItem* entry = taskEntry(job);
    if (!entry) {
        setSubmitMode(true);
        clearEntries();
        lastChosenJob_ = job;
        return;
    }
    if (entry->text(kStatusColumn) == "RUNNING") {
        showMessage(kExecutingNoEdit, true);
        showJobInList(lastChosenJob_);
        return;
    }
    DelTaskCmd_->show();
    ReadLogCmd_->show();
    selectTaskEntry(entry);
    ShowSelectedTask();
    setSubmitMode(false);
    lastChosenJob_ = job;
}

void DlgTask::ShowSelectedTask() {
    const std::string name = GetSelectedListViewText(*TaskView_);
    if (name.empty()) return;
    if (selectedTaskEntry()->text(kStatusColumn) == "RUNNING") return showMessage(kExecutingNoEdit, true);
    // a task that cannot be loaded is the one an update addresses: never another job's row
    const auto forgetTask = [this, &name] { task_ = Remembered{name, {}, {}, 0, std::nullopt, std::nullopt, {}}; };
    std::optional<Task> row;
    try {
        row = store().readTask(name);
    } catch (const std::exception&) {
        forgetTask();
        return showMessage(zelk::CurrentErrorDescription());
    }
    if (!row) {
        forgetTask();
        return showMessage(deletedElsewhere(name), true);
    }
    task_ =
        Remembered{row->jobName, row->logFileName, row->status, row->askTime, row->runTime, row->timeUsed, row->notes};
    if (FindComboItem(*JobNameCombo_, task_.jobName) < 0) return showMessage(kJobNotListed);

    fillStatusChoices({"WAITING", "RUNNING", "DONE", "INACTIVE"});
    LogFileText_->setText(QString::fromStdString(task_.logFileName));
    showJobInList(task_.jobName);
    SelectListItem(*StatusCombo_, automation::Variant(task_.status));
    ui::UserInterface& userInterface = context().userInterface();
    AskingTimeText_->setText(QString::fromStdString(FormatDateTime(userInterface, datePattern_, task_.askTime)));
    RunTimeText_->setText(task_.runTime
                              ? QString::fromStdString(FormatDateTime(userInterface, datePattern_, *task_.runTime))
                              : QString());
    TimeUsedText_->setText(task_.timeUsed ? QString::number(*task_.timeUsed) : QString());
    NotesText_->setPlainText(QString::fromStdString(task_.notes));

    const QSignalBlocker quiet(StatusCombo_);
    RemoveItemFromControl(*StatusCombo_, "RUNNING", userInterface);
    if (task_.status == "INACTIVE" || task_.status == "WAITING")
        RemoveItemFromControl(*StatusCombo_, "DONE", userInterface);
    ApplyCmd_->setEnabled(true);
    enableViewLog();
}

// The job of the task clicked, picked in the job list; a task whose job is gone is loaded
// as it stands, to tell the user why it cannot be edited.
void DlgTask::TaskView_Click(QTreeWidgetItem* entry) {
    if (!entry) return;
    const std::string job = entry->text(0).toStdString();
    if (FindComboItem(*JobNameCombo_, job) < 0) return ShowSelectedTask();
    if (automation::equalsNoCase(JobNameCombo_->currentText().toStdString(), job)) {
        lastChosenJob_.clear();  // the same job again: its task read afresh
        return JobNameCombo_Click();
    }
    JobNameCombo_->setCurrentIndex(FindComboItem(*JobNameCombo_, job));
}

void DlgTask::TasksRan() {
    try {
        fillTaskList();
    } catch (const std::exception&) {
        return showMessage(zelk::CurrentErrorDescription());
    }
    if (submitMode_ || lastChosenJob_.empty()) return;
    QTreeWidgetItem* entry = taskEntry(lastChosenJob_);
    if (entry && entry->text(kStatusColumn).toStdString() == task_.status) return selectTaskEntry(entry);
    // the chosen task ran, or is gone: shown afresh
    lastChosenJob_.clear();
    JobNameCombo_Click();
}

// The windows taken first: a message of one may let another close.
void ShowFinishedTaskRuns(ProgramContext& context) {
    std::vector<QPointer<DlgTask>> windows;
    for (const automation::Variant& item : context.openForms().collection()) {
        const auto reference = item.object<FormReference>();
        if (auto* window = dynamic_cast<DlgTask*>(reference ? reference->form() : nullptr))
            windows.emplace_back(window);
    }
    for (const QPointer<DlgTask>& window : windows)
        if (window) window->TasksRan();
}

// Choosing "WAITING" clears the figures of the last run from the boxes (not from the row).
void DlgTask::StatusCombo_Click() {
    if (StatusCombo_->currentText() != "WAITING") return;
    RunTimeText_->clear();
    TimeUsedText_->clear();
    NotesText_->clear();
}

void DlgTask::enableViewLog() { ReadLogCmd_->setEnabled(StatusCombo_->currentText() == "DONE"); }

// The jobs saved and the tasks changed since the lists were read, by this window or any other.
void DlgTask::RefreshCmd_Click() {
    const bool jobShown = JobNameCombo_->currentIndex() >= 0;
    try {
        fillJobList();
        fillTaskList();
    } catch (const std::exception&) {
        return showMessage(zelk::CurrentErrorDescription());
    }
    lastChosenJob_.clear();
    // the job shown was deleted meanwhile: nothing of it stays in the entries
    if (jobShown && JobNameCombo_->currentIndex() < 0) return clearEntries();
    JobNameCombo_Click();
}

// The chooser asks before an existing file is replaced; a cancel puts back the name the shared
// dialog held.
void DlgTask::SelFileCmd_Click() {
    SharedFileDialog& files = context().fileDialog();
    files.setFilter("(*.log)|*.log");
    files.ShowSave(this);
    LogFileText_->setText(QString::fromStdString(files.FileName()));
}

void DlgTask::ReadLogCmd_Click() {
    const std::string log = automation::Trim(LogFileText_->text().toStdString());
    if (log.empty()) return;
    OpenInNotepad(context(), log);
}

}  // namespace tarnwick
