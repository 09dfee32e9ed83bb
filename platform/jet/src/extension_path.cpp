/*
 * Finds the extension file by trying the folder of the binary that holds this code, then the build
 * path, then the install path.
 */
#include <dlfcn.h>

#include <filesystem>

#include "jet/extension_path.h"

namespace jet {

std::string extensionPath() {
    namespace fs = std::filesystem;
    std::error_code ec;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&extensionPath), &info) != 0 && info.dli_fname) {
        const fs::path beside = fs::path(info.dli_fname).parent_path() / TARNWICK_JET_EXTENSION_FILE;
        if (fs::is_regular_file(beside, ec)) return fs::absolute(beside, ec).string();
    }
    if (fs::is_regular_file(TARNWICK_JET_EXTENSION_BUILD_PATH, ec)) return TARNWICK_JET_EXTENSION_BUILD_PATH;
    // The last resort is returned without checking that it exists.
    return TARNWICK_JET_EXTENSION_INSTALL_PATH;
}

}  // namespace jet
