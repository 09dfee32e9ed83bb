#include "main/form_main.h"

#include "main/command_rows.h"
#include "main/main_menus.h"
#include "main/main_toolbar.h"
#include "main/mdi_form1.h"
#include "main/object_pane.h"
#include "main/object_pane_commands.h"
#include "main/query_pane.h"
#include "main/result_area.h"

#include "controls/paned_window.h"
#include "controls/stretchable.h"

#include "common/results/data_grid.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"

#include "ado/recordset.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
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
constexpr int kJobTimerIntervalMs = 60000;
constexpr float kPaneSashTwips = 40;
constexpr float kQueryBoxDesignHeight = 1800;

constexpr std::array kStatusPanels{
    StatusPanelDesign{"AutoRun", "", 2822, "AutoRun Off"},
    StatusPanelDesign{"ResCount", "Result Count:", 4410, kLongestResultCount},
    StatusPanelDesign{"RowCount", "Record Count:", 2822, kLongestRecordCount},
    StatusPanelDesign{"AppPath", "App Path", 2540, ""},
};

}  // namespace

FormMain::FormMain(ProgramContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName("FormMain");
    setWindowTitle(kMainWindowCaption);
    resize(twipsToPixels(kDesignWidthTwips), twipsToPixels(kDesignHeightTwips));
    buildControls();
    if (auto* frame = qobject_cast<MDIForm1*>(parent)) frame->addChild(*this);
}

FormMain::~FormMain() = default;

void FormMain::setEntries(ProgramEntries entries) {
    entries_ = std::move(entries);
    ApplyProgramEntries(*this, entries_);
}

void FormMain::buildControls() {
    BuildMainMenus(*this);
    Toolbar1_ = &BuildMainToolbar(*this);
    buildStatusBar();
    StretchMain_ = new Stretchable(context_.userInterface(), this);
    StretchMain_->setObjectName("StretchMain");
    PWinMain_ = &addControl<PanedWindow>(*StretchMain_, "PWinMain", "WHOLE");
    PWinMain_->setVertical(false);
    DBO_Stretch_ = &BuildObjectPane(context_.userInterface(), *PWinMain_);
    context_.setAliasCombo(&DBO_AliasCombo());
    setTag(*DBO_Stretch_, "PaneNum=1;PaneMin=480;PaneMax=10000;");
    objectPane_ = new ObjectPaneCommands(*this, *DBO_Stretch_);
    buildQuerySide();

    RunTaskCmd_ = &addControl<QPushButton>(*this, "RunTaskCmd");
    RunTaskCmd_->setText("Run Task");
    setTwipGeometry(*RunTaskCmd_, {0, 0, 975, 255});
    RunTaskCmd_->hide();
    JobTimer_ = new QTimer(this);
    JobTimer_->setObjectName("JobTimer");
    JobTimer_->setInterval(kJobTimerIntervalMs);
    taskSchedule_ = new TaskSchedule(*this, *RunTaskCmd_, *JobTimer_);
    ApplyProgramEntries(*this, entries_);
    connectAliasCommands();
    resultArea_ = new ResultArea(*this);
    queryPane_ = new QueryPane(*this);
    connectMainCommands();
    placeDesignGeometry();
}

// The panes' places at design size, from which the pane containers share the space out: the
// object pane at its base width beside the query side, the query box above the result area.
void FormMain::placeDesignGeometry() {
    placeStretchMain();
    const TwipRect area = twipGeometry(*StretchMain_);
    setTwipGeometry(*PWinMain_, {0, 0, area.width, area.height});
    setTwipGeometry(*DBO_Stretch_, {0, 0, kObjectPaneBaseWidth, area.height});
    const float querySide = area.width - kObjectPaneBaseWidth - kPaneSashTwips;
    setTwipGeometry(*PanedWindow1_, {kObjectPaneBaseWidth + kPaneSashTwips, 0, querySide, area.height});
    setTwipGeometry(*txtQuery_, {0, 0, querySide, kQueryBoxDesignHeight});
    setTwipGeometry(*StretQryRst_, {0, kQueryBoxDesignHeight + kPaneSashTwips, querySide,
                                    area.height - kQueryBoxDesignHeight - kPaneSashTwips});
}

void FormMain::buildStatusBar() {
    StatusBar1_ = &BuildStatusBar(*this, kStatusPanels, kStatusBarHeightTwips, kSmallestAreaTwips);
    StatusPanel("AppPath").hide();
}

void FormMain::buildQuerySide() {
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
    txtQResult_ = &addControl<QPlainTextEdit>(*StretQryRst_, "txtQResult", "WHOLE");
    DataGridQuery_ = &addControl<DataGrid>(*StretQryRst_, "DataGridQuery", "WHOLE");
    ListVQuery_ = &addControl<QTreeWidget>(*StretQryRst_, "ListVQuery", "WHOLE");
}

void FormMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStretchMain();
}

void FormMain::placeStretchMain() { placeBetweenBars(*this, *Toolbar1_, *StatusBar1_, *StretchMain_); }

void FormMain::closeEvent(QCloseEvent* event) {
    // no close box: the window goes only with the program, not before the start-up is done and
    // not while an engine call runs
    if (!IsUnloading(*this) || (starting_ && !startFailed_) || context_.engineCall().isRunning()) {
        event->ignore();
        return;
    }
    ShutDown();
    QWidget::closeEvent(event);
}

QLabel& FormMain::StatusPanel(const char* key) const {
    return *StatusBar1_->findChild<QLabel*>(QLatin1String(key));
}

void FormMain::SetTaskStatus(const std::string& text) { StatusPanel("AutoRun").setText(QString::fromStdString(text)); }

std::string FormMain::GetTaskStatus() const { return StatusPanel("AutoRun").text().toStdString(); }

void FormMain::SetMenuState(const std::string& state) { ApplyMenuState(*this, state); }

void FormMain::doExecuteQuery(const std::string& text) { queryPane_->doExecuteQuery(text); }
void FormMain::doNextResult() { queryPane_->doNextResult(); }
void FormMain::doFilterResult() { resultArea_->doFilterResult(); }
void FormMain::RefreshAlias(const std::string& aliasName) { queryPane_->RefreshAlias(aliasName); }
void FormMain::ShowRecordset(const automation::Variant& result) { resultArea_->ShowRecordset(result); }
void FormMain::ShowTextResult(const automation::Variant& result) { resultArea_->ShowTextResult(result); }
void FormMain::ShowRecordBrowser() { resultArea_->ShowRecordBrowser(); }
void FormMain::bindFilterDialog() { resultArea_->bindFilterDialog(); }
const ResultCells& FormMain::resultCells() const { return resultArea_->resultCells(); }

}  // namespace tarnwick
