#include "main/mdi_form1.h"

#include "common/form_conventions.h"
#include "common/program_context.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>

#include <vector>

namespace tarnwick {
namespace {

constexpr int kDesignWidthTwips = 11670;
constexpr int kDesignHeightTwips = 7515;
// How often a close that waits for an engine call looks again.
constexpr int kCloseRetryMs = 50;

QMenuBar* menusOf(const QWidget& form) {
    return form.findChild<QMenuBar*>(QLatin1String(kMenuBarName), Qt::FindDirectChildrenOnly);
}

}  // namespace

MDIForm1::MDIForm1(ProgramContext& context) : context_(context), mdiArea_(new QMdiArea(this)) {
    setObjectName("MDIForm1");
    setWindowTitle("Tarnwick");
    // closing the frame unloads it: the program ends
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPixels(kDesignWidthTwips), twipsToPixels(kDesignHeightTwips));
    mdiArea_->setObjectName("MDIClient");
    setCentralWidget(mdiArea_);
    menuBar()->setObjectName("FrameMenuBar");
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (window) showMenusOf(window->widget());
    });
    context_.setFrame(this);
}

QMdiSubWindow& MDIForm1::addChild(QWidget& form) {
    // the child window keeps the form's design size: a form without a layout has no size hint
    const QSize designSize = form.size();
    QMdiSubWindow* window =
        mdiArea_->addSubWindow(&form, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->resize(designSize.grownBy(window->contentsMargins()));
    // the child window shows when its form has loaded, not with the frame
    window->hide();
    if (!menuOwner_) showMenusOf(&form);
    connect(&form, &QObject::destroyed, this, [this] { showMenusOfActiveChild(); }, Qt::QueuedConnection);
    return *window;
}

void MDIForm1::showMenusOf(QWidget* form) {
    QMenuBar* menus = form ? menusOf(*form) : nullptr;
    if (!menus || form == menuOwner_) return;
    menuBar()->clear();
    menuBar()->addActions(menus->actions());
    menuOwner_ = form;
}

void MDIForm1::showMenusOfActiveChild() {
    if (menuOwner_) return;
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    if (!active && !mdiArea_->subWindowList().isEmpty()) active = mdiArea_->subWindowList().front();
    if (active) showMenusOf(active->widget());
}

void MDIForm1::closeEvent(QCloseEvent* event) {
    if (context_.engineCall().isRunning()) {
        event->ignore();
        closeWhenIdle();
        return;
    }
    if (!unloadChildren()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MDIForm1::unloadChildren() {
    std::vector<QPointer<QWidget>> children;
    for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (window->widget()) children.emplace_back(window->widget());
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (!*child || IsUnloading(**child)) continue;
        Unload(**child);
        if (*child && !IsUnloading(**child)) return false;
    }
    return true;
}

void MDIForm1::closeWhenIdle() {
    if (closeRetryPending_) return;
    closeRetryPending_ = true;
    QTimer::singleShot(kCloseRetryMs, this, [this] {
        closeRetryPending_ = false;
        close();
    });
}

}  // namespace tarnwick
