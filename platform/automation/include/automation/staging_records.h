#pragma once
// Staging folders of killed writers. A FileReplacement's staging folder goes with the object;
// when the process is killed first, it stays beside the file, holding a copy of it. So that a
// later start can remove it, each staging folder is noted in a record of its own (its owner
// and its path) in the records folder the program names, and the record goes with the folder.
// At start-up the folders of records whose owner no longer runs are removed: only folders of
// the writer's own form (".<name>.partial-XXXXXX", a real folder of this user) holding nothing
// but the staged file (and SQLite's companions of it), never what a running process may use.

#include <string>

namespace automation {

// From now on this process records the staging folders it makes in folder (made 0700 when
// missing). A folder that cannot be made leaves staging folders unrecorded.
void keepStagingRecordsIn(const std::string& folder) noexcept;

// Removes the staging folders of the records in folder whose owner no longer runs, and those
// records; returns how many staging folders went. Never fails towards its caller.
int sweepLeftoverStagingFolders(const std::string& folder) noexcept;

// Staging folders that no record names: those of writers killed before their folders were
// recorded, in place (the program folder and the folders below it, a few levels deep, links
// never followed). Removes those of the writer's own form and content (as above) that no record
// in recordsFolder names and that nothing changed for a day, so that no running writer's folder
// goes; returns how many went. Never fails towards its caller.
int sweepUnrecordedStagingFolders(const std::string& place, const std::string& recordsFolder) noexcept;

// The record of one staging folder while it exists.
class StagingRecord {
public:
    StagingRecord() = default;
    // Records the folder, when this process keeps records.
    explicit StagingRecord(const std::string& stagingFolder) noexcept;
    ~StagingRecord();
    StagingRecord(const StagingRecord&) = delete;
    StagingRecord& operator=(const StagingRecord&) = delete;

    const std::string& path() const { return path_; }  // "" when nothing was recorded

private:
    std::string path_;
};

}  // namespace automation
