/*
 * Measures intervals and words them as short texts: TStart stores a monotonic reading, TStop
 * subtracts it from the present one and hands the difference to ElapsedTimeText, and without a
 * reading the local time of day takes its place.
 */
#include "common/helpers/stopwatch.h"

#include <cmath>
#include <ctime>

namespace tarnwick {
namespace {

std::chrono::duration<double> sinceLocalMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The time_t holds whole seconds only; the part of a second it drops is added back here.
    const auto fraction = now - std::chrono::system_clock::from_time_t(seconds);
    return std::chrono::seconds(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) + fraction;
}

}  // namespace

std::string ElapsedTimeText(std::chrono::duration<double> elapsed) {
    // Whole nanoseconds first, so that the cut thousandths do not suffer binary fractions.
    const long long nanoseconds = elapsed.count() > 0 ? std::llround(elapsed.count() * 1e9) : 0;
    // 3725.25 seconds give whole 3725 and 250 milliseconds, then 1 hour, 2 minutes and, from whole
    // % 60, 5 seconds.
    const long long whole = nanoseconds / 1'000'000'000;
    const long long milliseconds = nanoseconds % 1'000'000'000 / 1'000'000;
    const long long hours = whole / 3600;
    const long long minutes = whole % 3600 / 60;
    std::string text;
    if (hours > 0)
        text = std::to_string(hours) + "hr " + std::to_string(minutes) + "min ";
    else if (minutes > 0)
        text = std::to_string(minutes) + "min ";
    return text + std::to_string(whole % 60) + "sec " + std::to_string(milliseconds) + "ms";
}

void dt::TStart() { start_ = std::chrono::steady_clock::now(); }

std::string dt::TStop() const {
    if (!start_) return ElapsedTimeText(sinceLocalMidnight());
    return ElapsedTimeText(std::chrono::steady_clock::now() - *start_);
}

void dt::Tester_Click(const std::function<void(const std::string&)>& showMessage) {
    dt watch;
    watch.TStart();
    // The wait is measured only if showMessage returns after the user has closed the message.
    showMessage("pretent to be doing something, click OK");
    showMessage(watch.TStop());
}

}  // namespace tarnwick
