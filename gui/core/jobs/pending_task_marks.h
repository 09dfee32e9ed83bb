#pragma once
// The DONE marks of tasks that ran while another program held the application database past
// the wait: each such task stays RUNNING, so that no run claims it again, and its mark is
// written at a later tick of the schedule, once the file is free.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

class AppDatabase;

struct TaskMark {
    std::string userId;  // the user whose task ran, whoever is logged on when it is written
    std::string jobName;
    std::optional<std::string> notes;  // the run's notes, as markTaskDone takes them
    double runTime = 0;
    std::int32_t timeUsed = 0;
};

class PendingTaskMarks {
public:
    void add(TaskMark mark) { marks_.push_back(std::move(mark)); }
    bool empty() const { return marks_.empty(); }

    // Writes the kept marks in order. A mark that meets the file locked again is kept for the
    // next try, with those after it; a mark that fails otherwise is dropped (its task stays
    // RUNNING until a later log-on finishes it, as when the mark failed at the run).
    void writeTo(const std::shared_ptr<AppDatabase>& database);

private:
    std::vector<TaskMark> marks_;
};

}  // namespace tarnwick
