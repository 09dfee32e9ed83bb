#pragma once
// Telling a caller that a statement run on its behalf waits for a file that another program
// holds locked. A thread that runs statements for a caller installs a LockWait (LockWaitScope);
// while one of its statements waits for another connection's lock on a SQLite file, the
// LockWait names that file, and it names none again once the wait ends, whatever its outcome.
// Any thread may read it meanwhile (the caller's progress window does).

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace ado {

class LockWait {
public:
    // The file that a statement waits for now; "" while none waits.
    std::string waitedFile() const;

private:
    friend class FileWait;

    mutable std::mutex mutex_;  // guards file_
    std::string file_;
};

// Installs the lock wait for the statements that this thread runs while the scope lives.
// Scopes nest on their thread: the innermost one holds.
class LockWaitScope {
public:
    explicit LockWaitScope(std::shared_ptr<LockWait> wait);
    ~LockWaitScope();
    LockWaitScope(const LockWaitScope&) = delete;
    LockWaitScope& operator=(const LockWaitScope&) = delete;

private:
    friend class FileWait;

    std::shared_ptr<LockWait> wait_;
    LockWaitScope* previous_;
};

// One wait of a statement of this thread for the file, as long as it lives: the lock wait
// installed for the thread names the file meanwhile. Nothing when none is installed.
class FileWait {
public:
    explicit FileWait(std::string_view file);
    ~FileWait();
    FileWait(const FileWait&) = delete;
    FileWait& operator=(const FileWait&) = delete;

private:
    std::shared_ptr<LockWait> wait_;
};

}  // namespace ado
