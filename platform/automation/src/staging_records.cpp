/*
 * Notes which process a staging folder belongs to, so that folders left by a dead process can be
 * deleted later. keepStagingRecordsIn sets the shared records folder under a mutex; a
 * StagingRecord made after that writes a small file there and deletes it when destroyed.
 * sweepLeftoverStagingFolders goes by records whose owner no longer runs, while
 * sweepUnrecordedStagingFolders walks a tree for old staging folders without a record. Both delete
 * through removeStagingFolder, which checks name, owner and contents first.
 */
#include "automation/staging_records.h"

#include "automation/file_handle.h"
#include "automation/file_replacement.h"
#include "automation/process_owner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace automation {
namespace {

constexpr std::string_view kStagingMark = ".partial-";
constexpr std::size_t kStagingSuffixSize = 6;  // mkdtemp's "XXXXXX"
constexpr std::size_t kLongestRecord = 8192;
// Unrecorded staging folders untouched for this long belong to no running writer.
constexpr auto kUnrecordedAge = std::chrono::hours(24);
// Depths 0, 1 and 2 below the place are looked at: place/a/b/.x.partial-Ab12Cd is found, one
// folder deeper is not.
constexpr int kUnrecordedDepth = 3;

struct RecordsPlace {
    std::mutex mutex;
    std::string folder;
};

RecordsPlace& recordsPlace() {
    static RecordsPlace place;
    return place;
}

std::string recordsFolder() {
    RecordsPlace& place = recordsPlace();
    const std::lock_guard lock(place.mutex);
    return place.folder;
}

// lstat does not follow links, so a symbolic link to a folder is refused, as is a folder of
// another user.
bool isOwnRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// The file name a staging folder ".<name>.partial-XXXXXX" was made for; none for a folder of
// another form.
std::optional<std::string> stagedNameOf(const std::string& stagingFolder) {
    const std::string folderName = std::filesystem::path(stagingFolder).filename().string();
    // Counted from the end, so a name that itself contains the mark still splits at the last one.
    // The 2 stands for the leading dot and at least one character of the name.
    // ".a.txt.partial-Ab12Cd" has 21 characters, so markAt is 21 - 6 - 9 = 6 and the name is the 5
    // characters "a.txt".
    const std::size_t markAt = folderName.size() >= kStagingMark.size() + kStagingSuffixSize + 2
                                   ? folderName.size() - kStagingSuffixSize - kStagingMark.size()
                                   : std::string::npos;
    if (markAt == std::string::npos || folderName.front() != '.' ||
        std::string_view(folderName).substr(markAt, kStagingMark.size()) != kStagingMark)
        return std::nullopt;
    for (std::size_t i = folderName.size() - kStagingSuffixSize; i < folderName.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(folderName[i]))) return std::nullopt;
    return folderName.substr(1, markAt - 1);
}

// What a writer may leave in its staging folder: the staged file, and the files SQLite keeps
// beside a database it writes there.
bool isStagedFile(std::string_view entry, const std::string& name) {
    if (entry == name) return true;
    for (const std::string_view companion : {"-journal", "-wal", "-shm"})
        if (entry.size() == name.size() + companion.size() && entry.starts_with(name) && entry.ends_with(companion))
            return true;
    return false;
}

// Removes a staging folder of the writer's form that holds only staged files; true when it
// is gone (also when it was gone already).
bool removeStagingFolder(const std::string& stagingFolder) {
    const std::optional<std::string> name = stagedNameOf(stagingFolder);
    if (!name || name->empty()) return false;
    struct stat info {};
    if (::lstat(stagingFolder.c_str(), &info) != 0) return errno == ENOENT;
    if (!isOwnRealFolder(stagingFolder)) return false;
    // The files are listed and unlinked through this descriptor, so a folder swapped in at the
    // same path meanwhile does not lose its files; O_NOFOLLOW refuses a link put there since the
    // check.
    FileHandle folder(::open(stagingFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) return false;
    std::vector<std::string> staged;
    {
        // closedir closes the descriptor it was given, so the listing gets a duplicate and folder
        // stays open for unlinkat.
        FileHandle listed(::dup(folder.get()));
        if (listed.get() < 0) return false;
        DIR* listing = ::fdopendir(listed.get());
        if (!listing) return false;
        // From here the listing owns the duplicate; keeping it in the handle as well would close
        // it twice.
        listed.release();
        bool onlyStaged = true;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view entryName = entry->d_name;
            if (entryName == "." || entryName == "..") continue;
            if (isStagedFile(entryName, *name))
                staged.emplace_back(entryName);
            else
                onlyStaged = false;
        }
        ::closedir(listing);
        // Decided only after the full listing, so one foreign entry leaves the whole folder
        // untouched.
        if (!onlyStaged) return false;
    }
    for (const std::string& file : staged) ::unlinkat(folder.get(), file.c_str(), 0);
    // rmdir takes only an empty folder, so a file that could not be unlinked above shows up here
    // as a failure.
    return ::rmdir(stagingFolder.c_str()) == 0 || errno == ENOENT;
}

// The two lines of a record file: the owner as ProcessOwner::text writes it, then the absolute
// path of the staging folder.
struct Record {
    ProcessOwner owner;
    std::string stagingFolder;
};

std::optional<Record> readRecord(const std::string& path) {
    std::ifstream file(path);
    std::string ownerLine, stagingFolder;
    if (!std::getline(file, ownerLine) || !std::getline(file, stagingFolder) || stagingFolder.empty() ||
        stagingFolder.size() > kLongestRecord)
        return std::nullopt;
    const std::optional<ProcessOwner> owner = ProcessOwner::parse(ownerLine);
    if (!owner) return std::nullopt;
    return Record{*owner, stagingFolder};
}

// A new record file in folder holding the text; its path, or "" when none could be made.
std::string writeRecord(const std::string& folder, const std::string& text) {
    static std::atomic<unsigned> made{0};
    const ProcessOwner& owner = ProcessOwner::current();
    // Process id, start ticks and a counter, such as "412-98765-1". The start ticks tell apart two
    // processes that had the same id, the atomic counter the records of one process and its
    // threads. O_EXCL below fails on a name in use instead of overwriting it.
    const std::string path = folder + "/" + std::to_string(owner.pid) + "-" + std::to_string(owner.startTicks) + "-" +
                             std::to_string(++made);
    FileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) return "";
    // A record cut short could name the wrong folder, so it is removed.
    if (!WriteAll(file.get(), text.data(), text.size())) {
        ::unlink(path.c_str());
        return "";
    }
    return path;
}

}  // namespace

void keepStagingRecordsIn(const std::string& folder) noexcept {
    try {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const bool usable = !error && isOwnRealFolder(folder) && ::chmod(folder.c_str(), 0700) == 0;
        RecordsPlace& place = recordsPlace();
        const std::lock_guard lock(place.mutex);
        // An empty folder name switches recording off: StagingRecord then writes nothing and the
        // writers go on without it.
        place.folder = usable ? folder : std::string();
    } catch (...) {
        // staging folders go unrecorded
    }
}

int sweepLeftoverStagingFolders(const std::string& folder) noexcept {
    int removed = 0;
    try {
        if (!isOwnRealFolder(folder)) return 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            // Only plain files count as records; links are not followed.
            if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
            const std::string recordPath = entry.path().string();
            const std::optional<Record> record = readRecord(recordPath);
            // A file that does not parse as a record is left in place. An owner on another host
            // counts as running, since its processes cannot be looked up from here.
            if (!record || record->owner.isRunning()) continue;
            // Asked before the removal, because removeStagingFolder also returns true for a folder
            // already gone, which must not be counted.
            const bool existed = pathTaken(record->stagingFolder);
            // The record outlives a failed removal, so a later sweep can try again.
            if (!removeStagingFolder(record->stagingFolder)) continue;
            removed += existed;
            ::unlink(recordPath.c_str());
        }
    } catch (...) {
        // what was not swept now is swept at a later start
    }
    return removed;
}

int sweepUnrecordedStagingFolders(const std::string& place, const std::string& recordsFolder) noexcept {
    int removed = 0;
    try {
        if (!isOwnRealFolder(place)) return 0;
        // Folders with a record are left to the other sweep, which can ask whether their owner
        // still runs.
        std::set<std::string> recorded;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(recordsFolder, error)) {
            if (const std::optional<Record> record = readRecord(entry.path().string()))
                recorded.insert(record->stagingFolder);
        }
        const auto changedBefore = std::filesystem::file_time_type::clock::now() - kUnrecordedAge;
        // Collected first and deleted after the walk, so the iterator does not move through a tree
        // that is changing under it.
        std::vector<std::string> leftovers;
        std::filesystem::recursive_directory_iterator walk(
            place, std::filesystem::directory_options::skip_permission_denied, error);
        for (; !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
            const std::filesystem::directory_entry& entry = *walk;
            if (entry.is_symlink(error) || !entry.is_directory(error)) continue;
            // The same absolute, normalized form that StagingRecord writes; the lookup in recorded
            // compares plain strings.
            const std::string path = std::filesystem::absolute(entry.path()).lexically_normal().string();
            const bool staging = stagedNameOf(path).has_value();
            if (staging || walk.depth() >= kUnrecordedDepth - 1) walk.disable_recursion_pending();
            // The age also protects a writer that has made its folder but not yet its record, or
            // could not write one. When the time cannot be read, error is set and the folder
            // stays.
            if (staging && !recorded.contains(path) && entry.last_write_time(error) < changedBefore && !error)
                leftovers.push_back(path);
            error.clear();
        }
        for (const std::string& folder : leftovers) removed += removeStagingFolder(folder) ? 1 : 0;
    } catch (...) {
        // what was not swept now is swept at a later start
    }
    return removed;
}

// A failure here only leaves path_ empty; it does not stop the write that the staging folder was
// made for.
StagingRecord::StagingRecord(const std::string& stagingFolder) noexcept {
    try {
        const std::string folder = recordsFolder();
        if (folder.empty()) return;
        const std::string absolute = std::filesystem::absolute(stagingFolder).lexically_normal().string();
        // A line break in the path would split it over two lines, and readRecord would take the
        // first part for the whole.
        if (absolute.find('\n') != std::string::npos) return;
        path_ = writeRecord(folder, ProcessOwner::current().text() + "\n" + absolute + "\n");
    } catch (...) {  // nothing may leave this noexcept function
        path_.clear();
    }
}

// FileReplacement removes its staging folder in the destructor's body, before its members go. A
// crash in between thus leaves a record without a folder, which the sweep clears up, not a folder
// without a record.
StagingRecord::~StagingRecord() {
    if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace automation
