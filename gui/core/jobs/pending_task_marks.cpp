#include "core/jobs/pending_task_marks.h"

#include "core/jobs/job_store.h"

#include "ado/locked_file_failure.h"

namespace tarnwick {

void PendingTaskMarks::writeTo(const std::shared_ptr<AppDatabase>& database) {
    std::size_t written = 0;
    for (; written < marks_.size(); ++written) {
        const TaskMark& mark = marks_[written];
        try {
            JobStore(database, mark.userId).markTaskDone(mark.jobName, mark.notes, mark.runTime, mark.timeUsed);
        } catch (const std::exception& error) {
            if (ado::isLockedFileFailure(error)) break;
        }
    }
    marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(written));
}

}  // namespace tarnwick
