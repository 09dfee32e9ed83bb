#pragma once
// A program that the tests let the program start in place of the user's editor or browser: an
// executable script that writes the arguments it got, one a line, into a file beside it. One
// that runs until it is killed stands for an editor the user keeps open: it writes its process
// id too, and the object kills it when it goes.

#include <QStringList>

#include <sys/types.h>

#include <string>

#include "scoped_env.h"

namespace tarnwick::testing {

class RecordingProgram {
public:
    enum class Ending { AtOnce, WhenKilled };

    // The script named name in a fresh folder.
    explicit RecordingProgram(const std::string& name = "recorder", Ending ending = Ending::AtOnce);
    ~RecordingProgram();
    RecordingProgram(const RecordingProgram&) = delete;
    RecordingProgram& operator=(const RecordingProgram&) = delete;

    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }
    // The file of the arguments, there once the program has started (with its process id).
    const std::string& recordPath() const { return record_; }
    // The arguments of its run, waited for (a few seconds at most); empty when it did not run.
    QStringList waitForArguments() const;
    // A program that runs until killed: whether its last run is still running (a process that
    // ended and was not collected yet has ended).
    bool running() const;

private:
    pid_t startedPid() const;

    std::string folder_;
    std::string path_;
    std::string record_;
    std::string pidFile_;
    Ending ending_;
};

}  // namespace tarnwick::testing
