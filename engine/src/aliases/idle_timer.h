#pragma once
// How long one of an alias's connections has stood idle, by the times the alias handed it out.
// Asking the server whether a connection's session still lives costs a round trip (psqlODBC
// describes a constant statement, MariaDB's driver pings), so the alias's check asks it only of
// a connection that stood idle for kAskServerAfter, or whose call failed since the last
// question. A connection handed out again sooner is taken to live: a session that the server
// lost meanwhile fails the statement that meets it, and that failure has the next lookup ask.

#include <chrono>
#include <optional>

namespace zelk {

class IdleTimer {
public:
    using Clock = std::chrono::steady_clock;

    // Long enough that a run of statements asks only now and then, short enough that a window
    // the user comes back to after the server restarted finds its connection open again.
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
// (AdvanceIdleTimers alone moves it), so that whether a lookup asks the server does not hang
// on how long the test's steps took between.
class HeldIdleTimers {
public:
    HeldIdleTimers();
    ~HeldIdleTimers();
    HeldIdleTimers(const HeldIdleTimers&) = delete;
    HeldIdleTimers& operator=(const HeldIdleTimers&) = delete;
};

}  // namespace zelk
