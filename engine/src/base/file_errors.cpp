/*
 * Translates three kinds of file failure into EngineError with the engine's own source name; write
 * failures pass through RaiseFileError, so both share one text layout.
 */
#include "base/file_errors.h"

#include "automation/engine_error.h"
#include "automation/file_errors.h"
#include "automation/file_replacement.h"
#include "registry/user_folders.h"

#include <cstring>

namespace zelk {

// The errno value gives both the error number and the reason: "Cannot write", "a.txt" and ENOENT
// give "Cannot write a.txt: " followed by the system's text for ENOENT.
void RaiseFileError(const std::string& action, const std::string& path, int error) {
    throw automation::EngineError(automation::fileErrorNumber(error), kEngineRuntimeSource,
                                  action + " " + path + ": " + std::strerror(error));
}

void RaiseFileWriteFailure(const automation::FileWriteFailure& failure) {
    const bool replacing = failure.step == automation::FileWriteStep::Replacing;
    RaiseFileError(replacing ? "Cannot replace" : "Cannot write", failure.path, failure.error);
}

void RaiseFolderError(const registry::FolderError& failure) {
    throw automation::EngineError(automation::vb_error::kPathFileAccessError, kEngineRuntimeSource, failure.what());
}

}  // namespace zelk
