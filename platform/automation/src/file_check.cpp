/*
 * Looks a path up with stat, then tests the wanted rights with access; a file that exists but
 * refuses them has both found and error set.
 */
#include "automation/file_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace automation {

FileCheck checkFile(const std::string& path, int accessMode) {
    FileCheck check;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        check.error = errno;
        return check;
    }
    check.found = true;
    check.regularFile = S_ISREG(status.st_mode);
    if (::access(path.c_str(), accessMode) != 0) check.error = errno;
    return check;
}

}  // namespace automation
