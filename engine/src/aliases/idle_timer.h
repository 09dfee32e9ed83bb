#pragma once
// How long one of an alias's connections has stood idle, by the times it was handed out. The
// alias asks the server whether a session lives at every lookup (db_alias_connections.cpp), so
// no lookup consults this clock any more; it stays for the program's tests that still move it.

#include <chrono>
#include <optional>

namespace zelk {

class IdleTimer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::seconds kAskServerAfter{5};

    // True when the connection was not handed out for kAskServerAfter, or never was.
    bool stoodIdle() const;
    // The connection is handed out now.
    void restart();

private:
    std::optional<Clock::time_point> lastHandedOut_;
};

// For tests: the clock of every idle timer moves on by the given time, as if the connections
// had stood idle that long meanwhile.
void AdvanceIdleTimers(IdleTimer::Clock::duration by);

// For tests: while an object of this class lives, the clock of every idle timer stands still
// (AdvanceIdleTimers alone moves it).
class HeldIdleTimers {
public:
    HeldIdleTimers();
    ~HeldIdleTimers();
    HeldIdleTimers(const HeldIdleTimers&) = delete;
    HeldIdleTimers& operator=(const HeldIdleTimers&) = delete;
};

}  // namespace zelk
