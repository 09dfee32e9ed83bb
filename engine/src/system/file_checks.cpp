#include "zelk/file_checks.h"

#include <filesystem>

namespace zelk {

bool FileFound(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, error)) return false;
    return !file.filename().string().starts_with('.');
}

}  // namespace zelk
