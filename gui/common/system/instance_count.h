#pragma once
// Counting the program's running instances, so that the last one to end empties the shared
// temporary folder. Each instance holds a lock on a file of its own (".instance-lock-...") in
// that folder; the operating system lets go of the lock when the process ends in any way, so
// a crashed instance is never counted. A gate lock (".instance-gate") is held around
// entering, leaving and counting, so that an instance entering while the last one leaves is
// either counted or comes after the folder is emptied.
//
// The same count in a folder of the program folder tells the programs that use one program
// folder, and so one application database, whatever their temporary folders.

#include <string>

namespace tarnwick {

class InstanceCount {
public:
    InstanceCount() = default;
    ~InstanceCount();
    InstanceCount(const InstanceCount&) = delete;
    InstanceCount& operator=(const InstanceCount&) = delete;

    // Registers this instance in the temporary folder. Nothing for an empty folder, or when
    // the instance is registered already. Never fails towards its caller.
    void EnterInstance(const std::string& programTempDir) noexcept;

    // Takes this instance off and, when no other instance runs, empties the folder with
    // ClearProgramTempDir. Nothing for an instance that is not registered. Never fails
    // towards its caller.
    void LeaveInstance(const std::string& programTempDir) noexcept;

    bool holdsInstanceUnit() const { return lockFile_ >= 0; }

    // The number of other instances registered in the folder (instances that ended without
    // leaving are not counted, and their files are removed); 0 for an empty folder or when
    // the count cannot be taken. Start-up asks it to learn whether it is the first instance.
    int OtherInstances(const std::string& programTempDir) const noexcept;

    // Deletes the files of the folder (not its subfolders nor the instance files; links are
    // removed, never followed) when its path contains "Tarnwick"; otherwise, and for an empty
    // path, nothing.
    static void ClearProgramTempDir(const std::string& programTempDir) noexcept;

private:
    int lockFile_ = -1;  // holds the lock
    int folder_ = -1;    // the folder of the lock file
    std::string lockName_;
};

// The folder in which the programs of one program folder count one another:
// "<programDir>/.instances", made (mode 0700) when missing; "" when it cannot be had.
std::string ProgramFolderInstanceDir(const std::string& programDir);

}  // namespace tarnwick
