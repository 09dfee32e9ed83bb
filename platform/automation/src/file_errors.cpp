/*
 * Turns an errno into a runtime error number, finds the text for that number and raises the two
 * together.
 */
#include "automation/file_errors.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

#include <cerrno>

namespace automation {

std::int32_t fileErrorNumber(int errnoValue, FileAccess access) {
    using namespace vb_error;
    switch (errnoValue) {
    // While creating, the file itself need not exist, so ENOENT points to a missing folder on the
    // way to it.
    case ENOENT: return access == FileAccess::Creating ? kPathNotFound : kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return kBadFileNameOrNumber;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case ENOMEDIUM: return kDiskNotReady;
    case ENOMEM: return kOutOfMemory;
    default: return kPathFileAccessError;
    }
}

std::string fileErrorDescription(std::int32_t number) {
    using namespace vb_error;
    switch (number) {
    case kOutOfMemory:
    case kBadFileNameOrNumber:
    case kFileNotFound:
    case kBadFileMode:
    case kDiskFull:
    case kPermissionDenied:
    case kDiskNotReady:
    case kPathFileAccessError:
    case kPathNotFound: return runtimeErrorText(number);
    // Other numbers get an empty text. The list covers what fileErrorNumber can return, so a
    // number added there must be added here too.
    default: return {};
    }
}

void raiseFileError(int errnoValue, FileAccess access) {
    const std::int32_t number = fileErrorNumber(errnoValue, access);
    raiseRuntimeError(number, fileErrorDescription(number));
}

}  // namespace automation
