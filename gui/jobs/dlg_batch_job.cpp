/*
 * Builds the batch script editor and carries a script between its text box and the job store. The
 * constructor places and connects the controls; Init must follow, because it supplies the user,
 * the job list and the script to edit. Clicks on keywords or job names go to the script box as
 * keystrokes. A save compares the name box with openedJobName_, the job the window currently
 * stands for, to choose between updating that job and inserting a new one.
 */
#include "jobs/dlg_batch_job.h"
#include "common/store/app_db_statements.h"

#include "core/jobs/job_store.h"

#include "main/dlg_add_user.h"
#include "main/form_main.h"

#include "common/framework/placed_controls.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/list_controls.h"
#include "common/helpers/text_boxes.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

// Sizes are in twips, 1440 to the inch: at 96 dots per inch 15 twips make a pixel, so the window
// is 600 by 380 pixels.
constexpr int kWidthTwips = 9000;
constexpr int kHeightTwips = 5700;

// The keyword buttons in their order: the text each inserts is its caption. Only DOJOB and
// WRITE are offered; the user types the others.
struct Keyword {
    const char* text;
    bool enabled;
};
// A row's position is its button's index in KWordCmd_ and the argument of KWordCmd_Click. Raising
// kKeywordCount without adding a row leaves an entry whose text is null.
constexpr std::array<Keyword, DlgBatchJob::kKeywordCount> kKeywords{{
    {"IF THEN", false},
    {"ELSEIF THEN", false},
    {"ELSE", false},
    {"ENDIF", false},
    {"DOJOB", true},
    {"STATUS()", false},
    {"END JOB", false},
    {"EXIT JOB", false},
    {"WRITE", true},
    {"AND", false},
    {"OR", false},
    {"NOT", false},
    {"(", false},
    {")", false},
}};

}  // namespace

DlgBatchJob::DlgBatchJob(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgBatchJob") {
    setWindowTitle("Batch Job Definition");
    setModal(false);
    // The controls must exist before connectControls and the enabling loop below use their
    // pointers.
    buildControls();
    connectControls();
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));

    // the window's load
    registerNumbered(OpenForms::NumberPlace::AfterKind);
    unloadOnClose();
    for (std::size_t i = 0; i < kKeywords.size(); ++i) KWordCmd_[i]->setEnabled(kKeywords[i].enabled);
    IsLoaded = true;
}

void DlgBatchJob::buildControls() {
    placedCaption(*this, "Label1", "Batch Job Name", {120, 120, 2400, 255});
    JobNameTxt_ = &placedControl<QLineEdit>(*this, "JobNameTxt", {120, 390, 5160, 315});
    placedCaption(*this, "Label2", "Job Definition", {120, 810, 2400, 255});
    JobDefTxt_ = &placedControl<QPlainTextEdit>(*this, "JobDefTxt", {120, 1080, 5160, 4500});
    // Line ends separate statements in a script; without wrapping, each line seen is a line of the
    // script.
    JobDefTxt_->setLineWrapMode(QPlainTextEdit::NoWrap);
    JobDefTxt_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    JobDefTxt_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto& help = placedControl<QGroupBox>(*this, "Frame1", {5400, 60, 3480, 1140});
    help.setTitle("Edit Help");
    placedCaption(help, "Label3", "Job List", {120, 270, 1500, 255});
    JobNameCmb_ = &placedControl<QComboBox>(help, "JobNameCmb", {120, 570, 2700, 315});
    AddJNameCmd_ = &placedButton(help, "AddJNameCmd", ">", {2880, 570, 480, 315});

    auto& keywords = placedControl<QGroupBox>(*this, "Frame2", {5400, 1320, 3480, 3360});
    keywords.setTitle("Key Word");
    for (int i = 0; i < kKeywordCount; ++i) {
        const QString name = controlArrayName("KWordCmd", i);
        // Two columns, filled row by row: even indexes stand left, odd ones right. Index 8, WRITE,
        // lands on the left in row 4, at 300 + 4 * 435 = 2040. The last row starts at 2910 and
        // ends at 3285, inside the frame's 3360.
        const float left = i % 2 == 0 ? 120.0F : 1800.0F;
        const float top = 300.0F + 435.0F * static_cast<float>(i / 2);
        // The Latin-1 bytes are a temporary that lives until this statement ends, so the pointer
        // to them must not be kept.
        QPushButton& button = placedButton(keywords, name.toLatin1().constData(),
                                           kKeywords[static_cast<std::size_t>(i)].text, {left, top, 1560, 375});
        KWordCmd_[static_cast<std::size_t>(i)] = &button;
    }

    SaveCmd_ = &placedButton(*this, "SaveCmd", "Save", {5400, 5205, 1620, 375});
    ExitCmd_ = &placedButton(*this, "ExitCmd", "Exit", {7260, 5205, 1620, 375});
}

void DlgBatchJob::connectControls() {
    // The index is captured by value, since the loop variable is gone when a click arrives.
    for (int i = 0; i < kKeywordCount; ++i)
        connect(KWordCmd_[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { KWordCmd_Click(i); });
    // The signal activated comes only from the user's choice, also when the same entry is picked
    // again. Filling the list or setting its index in code therefore inserts nothing into the
    // script.
    connect(JobNameCmb_, &QComboBox::activated, this, [this](int index) { JobNameCmb_Click(index); });
    connect(SaveCmd_, &QPushButton::clicked, this, [this] { SaveCmd_Click(); });
    connect(ExitCmd_, &QPushButton::clicked, this, &DlgBatchJob::reject);
    // ">" has no action of its own: a pick in the list inserts the name
}

// --- opening and closing

bool DlgBatchJob::Init(const std::string& uid, const std::string& jname) {
    // Without a user there is no store to read, so registration is offered before any field is
    // filled.
    if (uid.empty()) {
        DlgAddUser::OfferRegistration(context(), this);
        return false;
    }
    uid_ = uid;
    openedJobName_ = jname;
    JobStore store(AppDatabaseOf(context(), this), uid);
    AppendListTexts(*JobNameCmb_, EntryTexts(store.jobNames()));
    // No entry is preselected, so the list does not suggest a name that the user has not picked.
    JobNameCmb_->setCurrentIndex(-1);
    if (jname.empty()) return true;
    // Read before either box is filled: if the read throws, both stay as they were. A job without
    // a script still shows its name, with the script box untouched.
    const std::optional<std::string> script = store.readBatchJobDef(jname);
    JobNameTxt_->setText(QString::fromStdString(jname));
    if (script) JobDefTxt_->setPlainText(widgetText(*script));
    return true;
}

// Empties the controls only; uid_ and openedJobName_ keep their values.
void DlgBatchJob::ClearFields() {
    JobNameTxt_->clear();
    JobDefTxt_->clear();
    JobNameCmb_->clear();
    JobNameCmb_->setCurrentText({});
}

void DlgBatchJob::reject() {
    hide();
    // Unloading comes last, and nothing here touches the window after it.
    Unload(*this);
}

// --- inserting at the script's caret

void DlgBatchJob::KWordCmd_Click(int index) {
    SendKeysTo(kKeywords[static_cast<std::size_t>(index)].text, *JobDefTxt_);
}

// The name goes in as it is, whatever characters it holds.
void DlgBatchJob::JobNameCmb_Click(int index) {
    // An index of -1 means that no entry is chosen.
    if (index < 0) return;
    SendKeysTo(JobNameCmb_->itemText(index).toStdString(), *JobDefTxt_);
}

// --- saving

bool DlgBatchJob::nameIsFree(const std::string& name) {
    // The main form is asked about the name. A refusal is explained to the user here, so the
    // caller just returns.
    if (context().defaultInstance<FormMain>().JobNameIsNew(name, "JOB")) return true;
    context().userInterface().message("This job name is used already. CHoose another.");
    return false;
}

// Three outcomes follow the checks for empty boxes. Opened as "Nightly", the name "NIGHTLY"
// updates that job; "Nightly2" is inserted as a new job after a confirmation; in a window opened
// without a job the name is inserted without the question.
void DlgBatchJob::SaveCmd_Click() {
    const std::string name = automation::Trim(JobNameTxt_->text().toStdString());
    const std::string script = automation::Trim(JobDefTxt_->toPlainText().toStdString());
    ui::UserInterface& userInterface = context().userInterface();
    if (name.empty()) return userInterface.message("Job name is missing");
    if (script.empty()) return userInterface.message("Job fefinition is missing.");
    try {
        // Built inside the try block, so a failure to reach the database is reported like a failed
        // save.
        JobStore store(AppDatabaseOf(context(), this), uid_);
        const bool opened = !openedJobName_.empty();
        if (opened && automation::UCase(name) == automation::UCase(openedJobName_)) {
            // The name as opened is passed, so changing only its upper or lower case does not
            // rename the job.
            store.updateBatchJob(openedJobName_, script);
            return;
        }
        // Any answer but Yes leaves the stored jobs and the window's text as they are.
        if (opened && userInterface.question("You have changed jobname. DO you want to save it as new job?", "",
                                             ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes)
            return;
        // Checked just before the insert and only for a new name, since an update would find its
        // own job's name in use.
        if (!nameIsFree(name)) return;
        store.insertBatchJob(name, script);
        openedJobName_ = name;  // the window holds the job it saved: the next save updates it
    } catch (const std::exception&) {
        userInterface.message(zelk::CurrentErrorDescription());
    }
}

}  // namespace tarnwick
