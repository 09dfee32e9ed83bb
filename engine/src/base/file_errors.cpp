#include "base/file_errors.h"

#include "automation/engine_error.h"
#include "registry/user_folders.h"

#include <cerrno>
#include <cstring>

namespace zelk {
namespace {

constexpr std::int32_t kFileNotFound = 53;
constexpr std::int32_t kPermissionDenied = 70;
constexpr std::int32_t kPathFileAccessError = 75;

std::int32_t vbNumber(int error) {
    switch (error) {
    case ENOENT: return kFileNotFound;
    case EACCES:
    case EPERM: return kPermissionDenied;
    default: return kPathFileAccessError;
    }
}

}  // namespace

void RaiseFileError(const std::string& action, const std::string& path, int error) {
    throw automation::EngineError(vbNumber(error), kEngineRuntimeSource,
                                  action + " " + path + ": " + std::strerror(error));
}

void RaiseFolderError(const registry::FolderError& failure) {
    throw automation::EngineError(kPathFileAccessError, kEngineRuntimeSource, failure.what());
}

}  // namespace zelk
