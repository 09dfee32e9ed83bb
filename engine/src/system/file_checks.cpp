/*
 * Tells whether a path leads to a regular file without a leading dot in its name, or to a folder,
 * following symbolic links.
 */
#include "zelk/file_checks.h"

#include <sys/stat.h>

#include <filesystem>

namespace zelk {

bool FileFound(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, error)) return false;
    return !file.filename().string().starts_with('.');
}

bool FolderFound(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace zelk
