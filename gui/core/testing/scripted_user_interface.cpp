/*
 * Plays the user for a test: expectations are queued with their answers, and each message,
 * question or input box takes the front one, compares it, and is then recorded with the answer
 * given, matched or not. Boxes are handled inside runOnGuiThread, while progress lines are
 * recorded directly on the caller's thread. One mutex guards both the queue and the record; take()
 * and record() lock it themselves, so neither may be called with it held.
 */
#include "core/testing/scripted_user_interface.h"

#include "common/framework/gui_thread.h"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

const char* kindName(ui::Request::Kind kind) {
    switch (kind) {
    case ui::Request::Kind::Message: return "message";
    case ui::Request::Kind::Question: return "question";
    case ui::Request::Kind::Input: return "input box";
    case ui::Request::Kind::ProgressLine: return "progress line";
    }
    return "request";
}

}  // namespace

// An earlier verify() has emptied the queue, so nothing is reported twice here.
ScriptedUserInterface::~ScriptedUserInterface() { verify(); }

ScriptedUserInterface& ScriptedUserInterface::expectMessage(std::string text) {
    std::lock_guard lock(mutex_);
    expected_.push_back({ui::Request::Kind::Message, std::move(text), std::nullopt});
    return *this;
}

ScriptedUserInterface& ScriptedUserInterface::expectMessageContaining(std::string fragment) {
    std::lock_guard lock(mutex_);
    expected_.push_back({ui::Request::Kind::Message, std::move(fragment), std::nullopt, true});
    return *this;
}

ScriptedUserInterface& ScriptedUserInterface::expectQuestion(std::string text, ui::Answer answer) {
    std::lock_guard lock(mutex_);
    // The answer is kept as the decimal text of its enum value, which question() turns back with
    // std::stoi, so button and typed answers share one field.
    expected_.push_back({ui::Request::Kind::Question, std::move(text), std::to_string(static_cast<int>(answer))});
    return *this;
}

ScriptedUserInterface& ScriptedUserInterface::expectInput(std::string prompt, std::optional<std::string> answer) {
    std::lock_guard lock(mutex_);
    expected_.push_back({ui::Request::Kind::Input, std::move(prompt), std::move(answer)});
    return *this;
}

std::optional<ScriptedUserInterface::Expected> ScriptedUserInterface::take(ui::Request::Kind kind,
                                                                           const std::string& text) {
    std::lock_guard lock(mutex_);
    if (expected_.empty()) {
        // ADD_FAILURE marks the test as failed but lets it run on, so the callers still need an
        // answer of their own when nothing comes back.
        ADD_FAILURE() << "unexpected " << kindName(kind) << ": \"" << text << "\"";
        return std::nullopt;
    }
    Expected next = std::move(expected_.front());
    // The expectation leaves the queue even when it does not match. With a question "Save?" queued
    // and a message "Done" arriving, the test fails, the question is used up, and the next request
    // meets the expectation behind it.
    expected_.pop_front();
    const bool textMatches = next.partial ? text.find(next.text) != std::string::npos : next.text == text;
    if (next.kind != kind || !textMatches) {
        ADD_FAILURE() << "expected " << kindName(next.kind) << (next.partial ? " holding \"" : " \"") << next.text
                      << "\", got " << kindName(kind) << " \"" << text << "\"";
        return std::nullopt;
    }
    return next;
}

void ScriptedUserInterface::record(ui::Request request) {
    std::lock_guard lock(mutex_);
    // onGuiThread() is asked on the thread that calls record(), so for a progress line it tells
    // where the line came from.
    asked_.push_back({std::move(request), onGuiThread()});
}

void ScriptedUserInterface::message(const std::string& text, const std::string& title, ui::Icon) {
    runOnGuiThread([&] {
        take(ui::Request::Kind::Message, text);
        record({ui::Request::Kind::Message, text, title, std::nullopt});
    });
}

ui::Answer ScriptedUserInterface::question(const std::string& text, const std::string& title, ui::Buttons buttons,
                                           ui::Icon, int defaultButton) {
    return runOnGuiThread([&] {
        // take() returns an expectation only if its kind matches, and expectQuestion() always
        // stores an answer, so the answer is read below without a check.
        const std::optional<Expected> expected = take(ui::Request::Kind::Question, text);
        const ui::Answer answer = expected ? static_cast<ui::Answer>(std::stoi(*expected->answer))
                                           : ui::defaultAnswer(buttons, defaultButton);
        record({ui::Request::Kind::Question, text, title, std::to_string(static_cast<int>(answer))});
        return answer;
    });
}

std::optional<std::string> ScriptedUserInterface::input(const std::string& prompt, const std::string& title,
                                                        const std::string& defaultText) {
    return runOnGuiThread([&] {
        const std::optional<Expected> expected = take(ui::Request::Kind::Input, prompt);
        // Two cases are kept apart: a matched expectation without an answer means cancelled and
        // returns nothing, while a failed match returns the default text.
        const std::optional<std::string> answer = expected ? expected->answer : std::optional(defaultText);
        record({ui::Request::Kind::Input, prompt, title, answer});
        return answer;
    });
}

void ScriptedUserInterface::progressLine(const std::string& line) {
    record({ui::Request::Kind::ProgressLine, line, {}, std::nullopt});
}

std::vector<ScriptedUserInterface::Asked> ScriptedUserInterface::asked() const {
    std::lock_guard lock(mutex_);
    // The copy is made under the lock, so the test can read it while other threads go on
    // recording.
    return asked_;
}

std::vector<std::string> ScriptedUserInterface::progressLines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (const Asked& asked : asked_)
        if (asked.request.kind == ui::Request::Kind::ProgressLine) lines.push_back(asked.request.text);
    return lines;
}

void ScriptedUserInterface::verify() {
    std::lock_guard lock(mutex_);
    for (const Expected& left : expected_)
        ADD_FAILURE() << "expected " << kindName(left.kind) << " \"" << left.text << "\" was never shown";
    expected_.clear();
}

}  // namespace tarnwick::testing
