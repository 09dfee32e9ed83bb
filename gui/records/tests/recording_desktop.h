#pragma once
// A desktop of the test's own whose handler of each given file type is a recording program;
// xdg-open asks the desktop only while a display is set, which it is while the object lives.

#include "common/testing/recording_program.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::testing {

class RecordingDesktop {
public:
    // The MIME types ("image/gif") that the desktop has a program for.
    explicit RecordingDesktop(const std::vector<std::string>& mimeTypes);
    ~RecordingDesktop();
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    // The program that opens files of that type.
    const RecordingProgram& handler(const std::string& mimeType) const { return *handlers_.at(mimeType); }

private:
    std::string folder_;
    std::map<std::string, std::unique_ptr<RecordingProgram>> handlers_;
    std::vector<std::unique_ptr<ScopedEnvironment>> environment_;
};

// Expects a copy of the bytes at the absolute path ending in suffix, that only its owner may
// read and write.
void expectPrivateCopy(const std::string& path, const std::string& suffix, const QByteArray& bytes);

}  // namespace tarnwick::testing
