#include "main/mdi_form1.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <vector>

namespace tarnwick {
namespace {

// The share of the screen's free area that the frame takes on its first start.
constexpr double kFirstStartShare = 0.9;
constexpr const char* kFrameCaption = "Tarnwick";
// How often a close that waits for an engine call looks again.
constexpr int kCloseRetryMs = 50;

QMenuBar* menusOf(const QWidget& form) {
    return form.findChild<QMenuBar*>(QLatin1String(kMenuBarName), Qt::FindDirectChildrenOnly);
}

}  // namespace

MDIForm1::MDIForm1(ProgramContext& context) : context_(context), mdiArea_(new QMdiArea(this)) {
    setObjectName("MDIForm1");
    setWindowTitle(kFrameCaption);
    // closing the frame unloads it: the program ends
    setAttribute(Qt::WA_DeleteOnClose);
    placeAsLastTime();
    mdiArea_->setObjectName("MDIClient");
    setCentralWidget(mdiArea_);
    menuBar()->setObjectName("FrameMenuBar");
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (window) showMenusOf(window->widget());
        followCurrentChild();
    });
    context_.setFrame(this);
}

// The area and its child windows go after this part of the frame: their last signals and
// events must not reach a frame that is half gone.
MDIForm1::~MDIForm1() {
    disconnect(mdiArea_, nullptr, this, nullptr);
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        window->removeEventFilter(this);
        disconnect(window, nullptr, this, nullptr);
        if (window->widget()) disconnect(window->widget(), nullptr, this, nullptr);
    }
}

void MDIForm1::placeAsLastTime() {
    if (restoreGeometry(context_.settings().frameGeometry())) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    const QSize size(static_cast<int>(free.width() * kFirstStartShare),
                     static_cast<int>(free.height() * kFirstStartShare));
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, free));
}

void MDIForm1::keepPlace() {
    context_.settings().setFrameGeometry(saveGeometry());
    context_.settings().sync();
}

QMdiSubWindow& MDIForm1::addChild(QWidget& form) {
    // the child window keeps the form's last size, else its design size: a form without a
    // layout has no size hint
    const QSize designSize = form.size();
    QMdiSubWindow* window =
        mdiArea_->addSubWindow(&form, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const QSize lastSize = context_.settings().childSize(form.objectName());
    window->resize(lastSize.isValid() ? lastSize : designSize.grownBy(window->contentsMargins()));
    window->installEventFilter(this);
    connect(window, &QMdiSubWindow::windowStateChanged, this, [this] { followCurrentChild(); });
    connect(&form, &QWidget::windowTitleChanged, this, [this] { followCurrentChild(); });
    connect(
        window, &QObject::destroyed, this, [this] { followCurrentChild(); }, Qt::QueuedConnection);
    // the child window shows when its form has loaded, not with the frame
    window->hide();
    if (!menuOwner_) showMenusOf(&form);
    connect(
        &form, &QObject::destroyed, this, [this] { showMenusOfActiveChild(); }, Qt::QueuedConnection);
    return *window;
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        auto* window = qobject_cast<QMdiSubWindow*>(watched);
        // a maximised or minimised child keeps the size it had as a window
        if (window && window->widget() && window->isVisible() && !window->isMaximized() && !window->isMinimized())
            context_.settings().setChildSize(window->widget()->objectName(), window->size());
    }
    return QMainWindow::eventFilter(watched, event);
}

void MDIForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // the child window's own title handling writes the frame's title too: the frame's rule wins
    if (event->type() == QEvent::WindowTitleChange) followCurrentChild();
}

void MDIForm1::followCurrentChild() {
    // While another window of the program is active the area may have no current child; the
    // child activated last still fills the area when it is maximised.
    const QList<QMdiSubWindow*> activated = mdiArea_->subWindowList(QMdiArea::ActivationHistoryOrder);
    const QMdiSubWindow* current = mdiArea_->currentSubWindow();
    if (!current && !activated.isEmpty()) current = activated.last();
    QString title = QString::fromLatin1(kFrameCaption);
    if (current && current->isMaximized() && current->widget() && !current->widget()->windowTitle().isEmpty())
        title += QStringLiteral(" - [%1]").arg(current->widget()->windowTitle());
    if (windowTitle() != title) setWindowTitle(title);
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
    keepPlace();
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
