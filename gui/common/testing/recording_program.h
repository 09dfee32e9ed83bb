#pragma once
// A program that the tests let the program start in place of the user's editor or browser: an
// executable script that writes the arguments it got, one a line, into a file beside it.

#include <QStringList>

#include <string>

#include "scoped_env.h"

namespace tarnwick::testing {

class RecordingProgram {
public:
    // The script named name in a fresh folder.
    explicit RecordingProgram(const std::string& name = "recorder");

    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }
    // The arguments of its run, waited for (a few seconds at most); empty when it did not run.
    QStringList waitForArguments() const;

private:
    std::string folder_;
    std::string path_;
    std::string record_;
};

}  // namespace tarnwick::testing
