#pragma once
// The engine's files, written whole through the shared writer; its failures are the engine's
// file errors ("Cannot write <path>: <reason>", "Cannot replace <path>: <reason>").

#include "base/file_errors.h"

#include "automation/file_replacement.h"

#include <sys/types.h>

#include <string>

namespace zelk {

inline bool PathTaken(const std::string& path) { return automation::pathTaken(path); }

class FileReplacement : public automation::FileReplacement {
public:
    explicit FileReplacement(std::string path, mode_t permissions = 0666)
        : automation::FileReplacement(std::move(path), permissions, &RaiseFileWriteFailure) {}
};

}  // namespace zelk
