#pragma once
// The DONE marks of tasks that ran while another program held the application database past
// the wait: each such task stays RUNNING, so that no run claims it again, and its mark is
// written at a later tick of the schedule, once the file is free. Marks still kept when the
// program ends are saved in the program folder, in a file of their own that only the user can
// read or write ("KeptTaskMarks" and a number, a persisted rowset), and the next program
// started on that folder writes them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

class AppDatabase;
class EngineRunner;

struct TaskMark {
    std::string userId;  // the user whose task ran, whoever is logged on when it is written
    std::string jobName;
    std::optional<std::string> notes;  // the run's notes, as markTaskDone takes them
    double runTime = 0;
    std::int32_t timeUsed = 0;
    std::string logFile;  // the task's log, where a mark that cannot be written says why; "" for none
    bool operator==(const TaskMark&) const = default;
};

class PendingTaskMarks {
public:
    void add(TaskMark mark) { marks_.push_back(std::move(mark)); }
    bool empty() const { return marks_.empty(); }
    const std::vector<TaskMark>& marks() const { return marks_; }

    // Writes the kept marks in order, each to a task that is still RUNNING (one that a later
    // log-on finished meanwhile keeps what it was given). A mark that meets the file locked
    // again is kept for the next try, with those after it; a mark that fails otherwise is
    // dropped, and the failure is written at the end of its task's log through the engine (the
    // task stays RUNNING until a later log-on finishes it, as when the mark failed at the run).
    void writeTo(EngineRunner& engine, const std::shared_ptr<AppDatabase>& database);

    // Saves the kept marks in a new file of the program folder; nothing without marks. Raises
    // the file's failure.
    void saveInFolder(const std::string& programDir) const;
    // Takes the marks saved in the program folder's files after those kept now, and removes
    // the files; a file that cannot be read stays as it is.
    void takeFromFolder(const std::string& programDir);

private:
    std::vector<TaskMark> marks_;
};

}  // namespace tarnwick
