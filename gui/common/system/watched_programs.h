#pragma once
// The programs that the program starts for the user and follows without waiting for them: the
// editor that shows a log, the viewer of a saved value, the terminal of SQL*Plus. Each is
// started as a program with its arguments (never through a shell), its input and output on the
// null device and its messages where the program's own go; what is to follow its end runs on
// the GUI thread. The watcher lets go of the programs still running when it goes, without
// ending them and without calling what was to follow them: the program context holds the
// program's watcher, so a program that quits leaves the user's editor open, with its unsaved
// work, and calls nothing on the context it has let go.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace tarnwick {

class WatchedPrograms {
public:
    WatchedPrograms();
    ~WatchedPrograms();
    WatchedPrograms(const WatchedPrograms&) = delete;
    WatchedPrograms& operator=(const WatchedPrograms&) = delete;

    // Starts the program (a path, or a name looked up on the search path) and calls whenEnded
    // once it has ended, on the GUI thread, while the watcher lives: with true when it ended
    // with status 0, with false when it failed or was killed. False when it could not start;
    // whenEnded is not called then. Where the system has no process descriptors (an older
    // kernel) the program is looked at a few times a second instead, and its end is seen as
    // late.
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               std::function<void(bool ranWell)> whenEnded);

private:
    // The watches of the running programs, its children; what follows an end is queued on it.
    std::unique_ptr<QObject> watches_;
};

}  // namespace tarnwick
