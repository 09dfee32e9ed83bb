#pragma once
// What the threads of a test did, in the order they did it: a test asserts what happened before
// what, never how long anything took.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tarnwick::testing {

class EventLog {
public:
    void note(std::string event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        noted_.notify_all();
    }

    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // Blocks until another thread noted the event.
    void waitFor(const std::string& event) {
        std::unique_lock lock(mutex_);
        noted_.wait(lock, [&] {
            for (const std::string& noted : events_)
                if (noted == event) return true;
            return false;
        });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable noted_;
    std::vector<std::string> events_;
};

}  // namespace tarnwick::testing
