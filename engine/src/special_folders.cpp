/*
 * Looks up temporary folders, either the user's own or a private one under a given name, and
 * reports an unavailable folder as an empty path.
 */
#include "zelk/special_folders.h"

#include "registry/user_folders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace zelk {
namespace {

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool isFolder(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string GetSpecialFolder(const std::string& kind) {
    if (upper(kind) != "TEMP") return "";
    return registry::userTempFolder() + "/";
}

std::string GetProductTempFolder(const std::string& name) {
    if (GetSpecialFolder("TEMP").empty()) return "";
    // Only a name that is one path component passes, so "a/b" and ".." raise FolderError before a
    // path is built or a folder ensured.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw registry::FolderError("\"" + name + "\" is not a folder name");
    const std::string path = registry::privateTempFolderPath(name);
    registry::ensurePrivateFolder(path);
    return isFolder(path) ? path : "";
}

}  // namespace zelk
