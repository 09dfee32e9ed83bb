/*
 * Resolves temporary folders: the user's own, with "/" added, and a private one by name that is
 * made when asked for. An empty result means none was found.
 */
#include "zelk/special_folders.h"

#include "automation/vb_text.h"
#include "base/file_errors.h"
#include "registry/user_folders.h"
#include "zelk/file_checks.h"

namespace zelk {

std::string GetSpecialFolder(const std::string& kind) {
    if (automation::UCase(kind) != "TEMP") return "";
    return registry::userTempFolder() + "/";
}

std::string GetProductTempFolder(const std::string& name) {
    if (GetSpecialFolder("TEMP").empty()) return "";
    // A name such as "a/b" or ".." would lead to another level of the tree, so it is refused
    // before any path is built.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        RaiseFolderError(registry::FolderError("\"" + name + "\" is not a folder name"));
    try {
        const std::string path = registry::privateTempFolderPath(name);
        registry::ensurePrivateFolder(path);
        return FolderFound(path) ? path : "";
    } catch (const registry::FolderError& failure) {
        RaiseFolderError(failure);
    }
}

}  // namespace zelk
