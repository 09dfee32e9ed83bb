#pragma once
// dt: the stopwatch of one database operation, as a short text for the status bar: "1hr 2min
// 5sec 250ms", "1min 15sec 500ms", "0sec 250ms". It measures on a monotonic clock, so a run
// across midnight or a change of the system time reads right.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tarnwick {

// The text of an interval: hours and minutes only when there are any (the minutes always once
// there are hours), seconds and milliseconds always; thousandths are cut, never rounded. A
// negative interval reads as 0.
std::string ElapsedTimeText(std::chrono::duration<double> elapsed);

class dt {
public:
    // Takes the start reading; starting again replaces it.
    void TStart();
    // The text of the time since the start; the stopwatch goes on, so a second TStop measures
    // from the same start. A stopwatch never started measures from local midnight.
    std::string TStop() const;
    std::string DeltaTime() const { return TStop(); }

    // The self-demonstration: a second stopwatch timed around a message the user closes, then
    // a message with its text.
    static void Tester_Click(const std::function<void(const std::string&)>& showMessage);

private:
    std::optional<std::chrono::steady_clock::time_point> start_;
};

}  // namespace tarnwick
