/*
 * Finds the answer that a message box gives by default, by taking the box's buttons in order and
 * picking one by its 1-based position.
 */
#include "ui/user_interface.h"

#include <algorithm>
#include <array>
#include <span>

namespace ui {
namespace {

// The spans view static arrays, so they outlive the call. The order matters: YesNoCancel with 3
// gives Cancel by position, although Cancel is number 2.
std::span<const Answer> buttonsOf(Buttons buttons) {
    static constexpr std::array ok{Answer::Ok};
    static constexpr std::array okCancel{Answer::Ok, Answer::Cancel};
    static constexpr std::array abortRetryIgnore{Answer::Abort, Answer::Retry, Answer::Ignore};
    static constexpr std::array yesNoCancel{Answer::Yes, Answer::No, Answer::Cancel};
    static constexpr std::array yesNo{Answer::Yes, Answer::No};
    static constexpr std::array retryCancel{Answer::Retry, Answer::Cancel};
    switch (buttons) {
    case Buttons::Ok: return ok;
    case Buttons::OkCancel: return okCancel;
    case Buttons::AbortRetryIgnore: return abortRetryIgnore;
    case Buttons::YesNoCancel: return yesNoCancel;
    case Buttons::YesNo: return yesNo;
    case Buttons::RetryCancel: return retryCancel;
    }
    // Reached only by a value outside the enumerators; it keeps the span non-empty for front().
    return ok;
}

}  // namespace

Answer defaultAnswer(Buttons buttons, int defaultButton) {
    auto answers = buttonsOf(buttons);
    // A default button beyond the last one falls back to the first, as a message box does.
    auto index = static_cast<std::size_t>(std::max(defaultButton, 1) - 1);
    return index < answers.size() ? answers[index] : answers.front();
}

}  // namespace ui
