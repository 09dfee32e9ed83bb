/*
 * Measures how long a connection has gone without being handed out, on a steady clock that tests
 * can hold or push forward. Two process-wide atomics, shared by every timer, shape each reading:
 * an optional held instant that replaces the running clock, and an offset added on top.
 */
#include "aliases/idle_timer.h"

#include <atomic>
#include <limits>

namespace zelk {
namespace {

std::atomic<IdleTimer::Clock::rep>& advancedBy() {
    static std::atomic<IdleTimer::Clock::rep> ticks{0};
    return ticks;
}

// The smallest tick count is the mark, so a held time of zero ticks remains an ordinary instant.
constexpr IdleTimer::Clock::rep kRunning = std::numeric_limits<IdleTimer::Clock::rep>::min();

// The time the clock stands at while held; kRunning while it runs.
std::atomic<IdleTimer::Clock::rep>& heldAt() {
    static std::atomic<IdleTimer::Clock::rep> ticks{kRunning};
    return ticks;
}

IdleTimer::Clock::time_point now() {
    const IdleTimer::Clock::rep held = heldAt().load();
    const IdleTimer::Clock::time_point clock =
        held == kRunning ? IdleTimer::Clock::now() : IdleTimer::Clock::time_point(IdleTimer::Clock::duration(held));
    // The offset applies to a held clock too: restarted at 100 s and advanced by 5 s, a timer
    // already counts as idle.
    return clock + IdleTimer::Clock::duration(advancedBy().load());
}

}  // namespace

bool IdleTimer::stoodIdle() const { return !lastHandedOut_ || now() - *lastHandedOut_ >= kAskServerAfter; }

void IdleTimer::restart() { lastHandedOut_ = now(); }

void AdvanceIdleTimers(IdleTimer::Clock::duration by) { advancedBy() += by.count(); }

HeldIdleTimers::HeldIdleTimers() { heldAt() = IdleTimer::Clock::now().time_since_epoch().count(); }

HeldIdleTimers::~HeldIdleTimers() { heldAt() = kRunning; }

}  // namespace zelk
