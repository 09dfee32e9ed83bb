/*
 * Holds the results of finished task runs until the database accepts them, and carries them from
 * one program run to the next as rowset files. Marks collect in one list, filled by add and
 * takeFromFolder; writeTo drains it from the front, and saveInFolder stores what is left without
 * emptying it. markRows and readMarks mirror each other, so a field changed in one must be changed
 * in the other.
 */
#include "core/jobs/pending_task_marks.h"

#include "common/framework/engine_runner.h"
#include "common/framework/shared_procedures.h"
#include "core/jobs/job_store.h"

#include "ado/locked_file_failure.h"
#include "ado/recordset.h"
#include "automation/file_replacement.h"
#include "zelk/tarnwick.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using automation::Variant;

// takeFromFolder finds files by this stem and extension, so files saved under the old name would
// stay unread after a change here.
constexpr std::string_view kFileStem = "KeptTaskMarks";
constexpr std::string_view kFileExtension = ".xml";
// Names tried for a new file: far more than programs that end at once on one folder.
constexpr int kFileNumbers = 1000;

// "KeptTaskMarks" and a number, ".xml".
bool isMarksFileName(std::string_view name) {
    if (!name.starts_with(kFileStem) || !name.ends_with(kFileExtension)) return false;
    // The stem holds no dot, so stem and extension cannot overlap and the length cannot wrap:
    // "KeptTaskMarks12.xml" gives 19 - 13 - 4 = 2 characters, "12".
    const std::string_view number =
        name.substr(kFileStem.size(), name.size() - kFileStem.size() - kFileExtension.size());
    return !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos;
}

std::shared_ptr<ado::Recordset> markRows(const std::vector<TaskMark>& marks) {
    auto rows = ado::Recordset::create();
    ado::Fields& fields = rows->fields();
    fields.append("USER_ID", ado::adLongVarWChar);
    fields.append("JOB_NAME", ado::adLongVarWChar);
    fields.append("NOTES", ado::adLongVarWChar, 0, ado::adFldIsNullable);
    fields.append("RUN_TIME", ado::adDouble);
    fields.append("TIME_USED", ado::adInteger);
    fields.append("LOG_FILE", ado::adLongVarWChar);
    rows->open();
    // Values stand in the order of the append calls above; absent notes go in as Null, which keeps
    // them apart from empty ones.
    for (const TaskMark& mark : marks)
        rows->loadRow({Variant(mark.userId), Variant(mark.jobName), mark.notes ? Variant(*mark.notes) : Variant::null(),
                       Variant(mark.runTime), Variant(mark.timeUsed), Variant(mark.logFile)});
    return rows;
}

// Returns marks only when the whole file was read; a failure halfway raises and hands back none of
// them.
std::vector<TaskMark> readMarks(const std::string& path) {
    auto rows = ado::Recordset::create();
    rows->openFile(path);
    std::vector<TaskMark> marks;
    for (; !rows->eof(); rows->moveNext()) {
        const ado::Fields& fields = rows->fields();
        const Variant notes = fields.item("NOTES").value();
        marks.push_back({fields.item("USER_ID").value().toString(), fields.item("JOB_NAME").value().toString(),
                         notes.isNull() ? std::nullopt : std::optional<std::string>(notes.toString()),
                         fields.item("RUN_TIME").value().toDouble(), fields.item("TIME_USED").value().toInt32(),
                         fields.item("LOG_FILE").value().toString()});
    }
    rows->close();
    return marks;
}

// A line at the end of the task's log, as the run's own lines end.
void writeToTaskLog(EngineRunner& engine, const TaskMark& mark, const std::string& line) {
    if (mark.logFile.empty()) return;
    try {
        engine.run("Writing the task's log",
                   [&](zelk::ITarnwick& tarnwick) { tarnwick.SaveStringToFile(mark.logFile, line + "\r\n", false); });
    } catch (const std::exception&) {
        // a log that cannot be written says nothing; the task stays RUNNING all the same
    }
}

}  // namespace

void PendingTaskMarks::writeTo(EngineRunner& engine, const std::shared_ptr<AppDatabase>& database) {
    std::size_t written = 0;
    // Counts the marks dealt with, including those whose task was no longer RUNNING. With three
    // marks and the second one locked, the loop stops at 1: the first is erased, the other two
    // stay in order.
    for (; written < marks_.size(); ++written) {
        const TaskMark& mark = marks_[written];
        try {
            JobStore(database, mark.userId).markRunningTaskDone(mark.jobName, mark.notes, mark.runTime, mark.timeUsed);
        } catch (const std::exception& error) {
            if (ado::isLockedFileFailure(error)) break;
            writeToTaskLog(engine, mark, ErrorDescription(error));
        }
    }
    marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(written));
}

void PendingTaskMarks::saveInFolder(const std::string& programDir) const {
    if (marks_.empty()) return;
    const std::shared_ptr<ado::Recordset> rows = markRows(marks_);
    for (int number = 1; number <= kFileNumbers; ++number) {
        const std::string path =
            programDir + "/" + std::string(kFileStem) + std::to_string(number) + std::string(kFileExtension);
        // A taken number is skipped; when placeNew refuses the name after all, the loop goes on to
        // the next number.
        if (automation::pathTaken(path)) continue;
        // staged in a folder of its own that only the user can enter, and placed whole
        automation::FileReplacement file(path, 0600);
        rows->save(file.stagedPath());
        // Done before placing, so that the file does not appear under its final name with wider
        // rights.
        if (::chmod(file.stagedPath().c_str(), 0600) != 0)
            automation::raiseFileWriteError({path, automation::FileWriteStep::Writing, errno});
        if (file.placeNew()) return;
    }
    automation::raiseFileWriteError({programDir + "/" + std::string(kFileStem) + std::string(kFileExtension),
                                     automation::FileWriteStep::Placing, EEXIST});
}

void PendingTaskMarks::takeFromFolder(const std::string& programDir) {
    std::error_code error;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(programDir, error))
        if (isMarksFileName(entry.path().filename().string()) && entry.is_regular_file(error))
            files.push_back(entry.path());
    // Gives a repeatable order whatever the directory returns; paths compare as text, so number 10
    // comes before number 2.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        try {
            // readMarks finishes before the first add, so an unreadable file contributes nothing
            // and can be tried again without doubling marks.
            for (TaskMark& mark : readMarks(file.string())) add(std::move(mark));
        } catch (const std::exception&) {
            continue;  // kept for a later start, or for the user to look at
        }
        fs::remove(file, error);
    }
}

}  // namespace tarnwick
