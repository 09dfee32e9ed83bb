#include "common/framework/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tarnwick {
namespace {

// Waits for the owner's first show to place and show its companion, then goes.
class ShowWithOwner : public QObject {
public:
    ShowWithOwner(QWidget& window, QWidget& owner, std::optional<QPointF> topLeftAt)
        : QObject(&window), window_(window), owner_(&owner), topLeftAt_(topLeftAt) {
        setObjectName(QLatin1String(kName));
        owner.installEventFilter(this);
    }

    static constexpr const char* kName = "ShowWithOwner";

    // The window is placed otherwise now.
    void drop() {
        if (owner_) owner_->removeEventFilter(this);
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_ && event->type() == QEvent::Show) {
            drop();
            ShowOverOwner(window_, *owner_, topLeftAt_);
            // and again once the show has run its course: the window system may still move
            // the owner as it shows
            QMetaObject::invokeMethod(
                &window_,
                [window = &window_, owner = owner_, at = topLeftAt_] {
                    if (owner && window->isVisible()) PlaceOverOwner(*window, *owner, at);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    QPointer<QWidget> owner_;
    std::optional<QPointF> topLeftAt_;
};

// The owner's inside in screen coordinates: a child window of the frame lies in the frame's
// document area, so its own position says nothing about the screen.
QRect screenRectOf(const QWidget& owner) { return {owner.mapToGlobal(QPoint(0, 0)), owner.size()}; }

}  // namespace

void PlaceOverOwner(QWidget& window, const QWidget& owner, std::optional<QPointF> topLeftAt) {
    const QRect inside = screenRectOf(owner);
    QPoint place = topLeftAt ? inside.topLeft() + QPoint(static_cast<int>(topLeftAt->x() * inside.width()),
                                                         static_cast<int>(topLeftAt->y() * inside.height()))
                             : inside.center() - window.rect().center();
    const QScreen* screen = QGuiApplication::screenAt(inside.center());
    if (!screen) screen = owner.screen();
    if (screen) {
        const QRect free = screen->availableGeometry();
        const QSize size = window.frameGeometry().size().expandedTo(window.size());
        place.setX(std::max(free.left(), std::min(place.x(), free.right() + 1 - size.width())));
        place.setY(std::min(place.y(), free.bottom() + 1 - size.height()));
    }
    place.setY(std::max(place.y(), inside.top()));
    window.move(place);
}

void ShowOverOwner(QWidget& window, QWidget& owner, std::optional<QPointF> topLeftAt) {
    for (QObject* waiting :
         window.findChildren<QObject*>(QLatin1String(ShowWithOwner::kName), Qt::FindDirectChildrenOnly))
        static_cast<ShowWithOwner*>(waiting)->drop();
    if (!owner.isVisible()) {
        new ShowWithOwner(window, owner, topLeftAt);  // owned by the window; goes when the owner shows
        return;
    }
    PlaceOverOwner(window, owner, topLeftAt);
    window.show();
    window.raise();
}

}  // namespace tarnwick
