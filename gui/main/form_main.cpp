/*
 * Builds the main window's controls and the part objects that act on them, and forwards calls from
 * other windows to those parts. Construction runs through buildControls(), where order matters
 * because parts reach the controls through this window's pointers. A resize refits only the outer
 * area between the toolbar and the status bar. A close request is ignored until the program is
 * unloading, the start-up has ended and no engine call runs; the shut-down then comes before the
 * close.
 */
#include "main/form_main.h"

#include "main/command_rows.h"
#include "main/main_commands.h"
#include "main/main_menus.h"
#include "main/mdi_form1.h"
#include "main/object_pane.h"
#include "main/object_pane_commands.h"
#include "main/query_pane.h"
#include "main/result_area.h"
#include "main/saved_queries.h"
#include "main/start_up.h"
#include "main/task_schedule.h"
#include "main/workspace_commands.h"

#include "controls/paned_window.h"
#include "controls/stretchable.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/results/data_grid.h"

#include "ado/recordset.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <array>

namespace tarnwick {
namespace {

constexpr int kDesignWidthTwips = 12195;
constexpr int kDesignHeightTwips = 7230;
constexpr int kStatusBarHeightTwips = 372;
// the object pane's alias box and tabs keep their height above a few rows of its list
constexpr int kSmallestAreaTwips = 5100;
// The gap left between two neighbouring panes, used both across and down.
constexpr float kPaneSashTwips = 40;
constexpr float kQueryBoxDesignHeight = 1800;

// The first text of each row is the key that StatusPanel() looks up, so renaming one means
// changing its callers too, such as SetTaskStatus() for "AutoRun".
constexpr std::array kStatusPanels{
    StatusPanelDesign{"AutoRun", "", 2822, "AutoRun Off"},
    StatusPanelDesign{"ResCount", "Result Count:", 4410, kLongestResultCount},
    StatusPanelDesign{"RowCount", "Record Count:", 2822, kLongestRecordCount},
    StatusPanelDesign{"AppPath", "App Path", 2540, ""},
};

void placeStretchMain(FormMain& form) {
    placeBetweenBars(form, form.Toolbar1(), form.StatusBar1(), form.StretchMain());
}

// The panes' places at design size, from which the pane containers share the space out: the
// object pane at its base width beside the query side, the query box above the result area.
void placeDesignGeometry(FormMain& form) {
    // Has to come first: the area read next is the size StretchMain gets here.
    placeStretchMain(form);
    const TwipRect area = twipGeometry(form.StretchMain());
    setTwipGeometry(form.PWinMain(), {0, 0, area.width, area.height});
    setTwipGeometry(form.DBO_Stretch(), {0, 0, kObjectPaneBaseWidth, area.height});
    const float querySide = area.width - kObjectPaneBaseWidth - kPaneSashTwips;
    setTwipGeometry(form.PanedWindow1(), {kObjectPaneBaseWidth + kPaneSashTwips, 0, querySide, area.height});
    setTwipGeometry(form.txtQuery(), {0, 0, querySide, kQueryBoxDesignHeight});
    // The result area takes what the query box and the gap leave. With an area height of 6000, the
    // query box covers 0 to 1800, the result area starts at 1840 and is 4160 high.
    setTwipGeometry(form.StretQryRst(), {0, kQueryBoxDesignHeight + kPaneSashTwips, querySide,
                                         area.height - kQueryBoxDesignHeight - kPaneSashTwips});
}

}  // namespace

FormMain::FormMain(ProgramContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName("FormMain");
    setWindowTitle(kMainWindowCaption);
    // Sized before buildControls(), which ends by placing the panes inside this window. The window
    // is not visible yet, so Qt holds the resize event back until it is shown, and resizeEvent()
    // does not meet a null StretchMain_.
    resize(twipsToPixels(kDesignWidthTwips), twipsToPixels(kDesignHeightTwips));
    buildControls();
    // Done last, so the frame receives a window that already has its controls and menus. The cast
    // gives null for a null parent or one of another class, and the window then stays a plain
    // widget.
    if (auto* frame = qobject_cast<MDIForm1*>(parent)) frame->addChild(*this);
}

// The parts are child objects, which Qt deletes in the base class destructor, after this class's
// own fields are gone; a part's destructor must not read those fields.
FormMain::~FormMain() = default;

void FormMain::setEntries(ProgramEntries entries) {
    // Assigned in place on purpose: MainCommands holds references into entries_, so its connected
    // commands see the new entries without being connected again.
    entries_ = std::move(entries);
    ApplyProgramEntries(*this, entries_);
}

// The controls in the order of the design, then the parts that give them their commands.
void FormMain::buildControls() {
    // MainCommands builds the toolbar, so it comes first and Toolbar1_ only points at the result.
    // Its constructor runs while the other control pointers are still null and may not use them.
    commands_ = new MainCommands(*this);
    Toolbar1_ = &commands_->Toolbar1();
    StatusBar1_ = &BuildStatusBar(*this, kStatusPanels, kStatusBarHeightTwips, kSmallestAreaTwips);
    StatusPanel("AppPath").hide();
    StretchMain_ = new Stretchable(context_.userInterface(), this);
    StretchMain_->setObjectName("StretchMain");
    PWinMain_ = &addControl<PanedWindow>(*StretchMain_, "PWinMain", "WHOLE");
    PWinMain_->setVertical(false);
    DBO_Stretch_ = &BuildObjectPane(context_.userInterface(), *PWinMain_);
    // The combo is built inside the object pane and found by name; the name has to match the one
    // given there, or the context receives null.
    context_.setAliasCombo(DBO_Stretch_->findChild<QComboBox*>("DBO_AliasCombo"));
    // The tags number the children of each container: in PWinMain the object pane is 1 and
    // PanedWindow1 is 2, in PanedWindow1 the query box is 1 and StretQryRst is 2.
    setTag(*DBO_Stretch_, "PaneNum=1;PaneMin=480;PaneMax=10000;");
    objectPane_ = new ObjectPaneCommands(*this, *DBO_Stretch_);

    PanedWindow1_ = &addControl<PanedWindow>(*PWinMain_, "PanedWindow1", "PaneNum=2;PaneMin=720;PaneMax=50000;");
    PanedWindow1_->setVertical(true);
    txtQuery_ = &addControl<QPlainTextEdit>(*PanedWindow1_, "txtQuery", "PaneNum=1;PaneMin=100;PaneMax=10000;");
    txtQuery_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont bold = txtQuery_->font();
    bold.setBold(true);
    txtQuery_->setFont(bold);
    StretQryRst_ = new Stretchable(context_.userInterface(), PanedWindow1_);
    StretQryRst_->setObjectName("StretQryRst");
    setTag(*StretQryRst_, "PaneNum=2;PaneMin=720;PaneMax=50000");
    // The three result views share one parent and carry the same tag instead of pane numbers.
    txtQResult_ = &addControl<QPlainTextEdit>(*StretQryRst_, "txtQResult", "WHOLE");
    DataGridQuery_ = &addControl<DataGrid>(*StretQryRst_, "DataGridQuery", "WHOLE");
    ListVQuery_ = &addControl<QTreeWidget>(*StretQryRst_, "ListVQuery", "WHOLE");

    taskSchedule_ = new TaskSchedule(*this);
    // entries_ is still in its default state at this point; setEntries() repeats the step when the
    // real entries arrive.
    ApplyProgramEntries(*this, entries_);
    workspace_ = new WorkspaceCommands(*this);
    savedQueries_ = new SavedQueries(*this);
    resultArea_ = new ResultArea(*this);
    queryPane_ = new QueryPane(*this);
    startUp_ = new StartUp(*this);
    // Comes after all the containers and panes are made, because the accessors it uses dereference
    // their pointers.
    placeDesignGeometry(*this);
}

void FormMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStretchMain(*this);
}

void FormMain::closeEvent(QCloseEvent* event) {
    // no close box: the window goes only with the program, not before the start-up is done and
    // not while an engine call runs
    if (!IsUnloading(*this) || startUp_->isStarting() || context_.engineCall().isRunning()) {
        event->ignore();
        return;
    }
    startUp_->ShutDown();
    QWidget::closeEvent(event);
}

bool FormMain::Load() { return startUp_->Load(); }

std::string FormMain::GetUserID() const { return context_.userId(); }
void FormMain::SetUserID() { startUp_->SetUserID(); }

// Finds the label by object name and dereferences the result at once, so the key has to be that of
// an existing panel.
QLabel& FormMain::StatusPanel(const char* key) const { return *StatusBar1_->findChild<QLabel*>(QLatin1String(key)); }

// The label is the only place this window keeps the task status: GetTaskStatus() reads back
// whatever text was last written to it.
void FormMain::SetTaskStatus(const std::string& text) { StatusPanel("AutoRun").setText(QString::fromStdString(text)); }

std::string FormMain::GetTaskStatus() const { return StatusPanel("AutoRun").text().toStdString(); }

void FormMain::UpdateTaskRunTime(const std::string& jobName, double askTime, bool deleted) {
    taskSchedule_->UpdateTaskRunTime(jobName, askTime, deleted);
}
double FormMain::taskClockNow() const { return taskSchedule_->now(); }
bool FormMain::JobNameIsNew(const std::string& jobName, const std::string& objectType) {
    return savedQueries_->JobNameIsNew(jobName, objectType);
}
void FormMain::doSaveQuery(QPlainTextEdit& queryBox) { savedQueries_->doSaveQuery(queryBox); }
void FormMain::doLoadQuery(QPlainTextEdit& queryBox) { savedQueries_->doLoadQuery(queryBox); }
void FormMain::RefreshAlias(const std::string& aliasName) { queryPane_->RefreshAlias(aliasName); }
void FormMain::bindFilterDialog() { resultArea_->bindFilterDialog(); }

}  // namespace tarnwick
