#pragma once
// The layer's files (text tables, schema.ini, workbooks) written whole through the shared
// writer, so that a failed or interrupted write never leaves a half-written file under the
// real name; its failures are the layer's errors ("cannot write <path>: <reason>").

#include <string>

#include "automation/file_replacement.h"

namespace jet {

class FileReplacement : public automation::FileReplacement {
public:
    explicit FileReplacement(std::string path);

    // Appends the bytes of the file at path (nothing when there is none): a file rewritten
    // with more at its end.
    void writeCopyOf(const std::string& path);
};

}  // namespace jet
