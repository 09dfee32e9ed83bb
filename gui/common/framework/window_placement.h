#pragma once
// Where a window that places itself opens: over the window it belongs to, on the screen that
// window is on, and never over the frame's menus and toolbar.

#include <QPointF>

#include <optional>

class QWidget;

namespace tarnwick {

// Moves the window over its owner: its top-left corner at the fractions (x, y) of the owner's
// inside, or centred over it when none are given; then moved back where it would run off the
// owner's screen, and never above the owner's top (the frame's menus and toolbar lie above its
// document area).
void PlaceOverOwner(QWidget& window, const QWidget& owner, std::optional<QPointF> topLeftAt = std::nullopt);

// A companion window (modeless) placed over its owner as PlaceOverOwner does, then shown on top.
// An owner that is not shown yet has no place on the screen: the companion is placed and shown
// when the owner shows.
void ShowOverOwner(QWidget& window, QWidget& owner, std::optional<QPointF> topLeftAt = std::nullopt);

}  // namespace tarnwick
