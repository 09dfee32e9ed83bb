#include "aliases/idle_timer.h"

#include <atomic>

namespace zelk {
namespace {

std::atomic<IdleTimer::Clock::rep>& advancedBy() {
    static std::atomic<IdleTimer::Clock::rep> ticks{0};
    return ticks;
}

IdleTimer::Clock::time_point now() { return IdleTimer::Clock::now() + IdleTimer::Clock::duration(advancedBy().load()); }

}  // namespace

bool IdleTimer::stoodIdle() const { return !lastHandedOut_ || now() - *lastHandedOut_ >= kAskServerAfter; }

void IdleTimer::restart() { lastHandedOut_ = now(); }

void AdvanceIdleTimers(IdleTimer::Clock::duration by) { advancedBy() += by.count(); }

}  // namespace zelk
