/*
 * Finds program paths, file type commands and DAO engine classes in the Windows registry. The
 * single lookups build a key path and read it through zelk::ReadRegistryPath, while ListDaoEngines
 * goes through the subkeys of the classes root and reports failures to the user. GetPlayCommand
 * chains two lookups, from extension to file class and from file class to command.
 */
#include "core/registry/registry_lookups.h"

#include "automation/collection.h"
#include "automation/vb_text.h"
#include "zelk/engine_errors.h"
#include "zelk/registry_access.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace tarnwick {
namespace {

using automation::Trim;

constexpr std::string_view kClassesRoot = "HKEY_CLASSES_ROOT\\";
constexpr std::string_view kDaoEngineClass = "DAO.DBEngine";

// The value at the registry path, trimmed of blanks; "" when it is missing.
std::string registryText(const std::string& path) {
    std::string value;
    if (!zelk::ReadRegistryPath(path, value)) return "";
    return Trim(value);
}

bool endsWith(std::string_view text, std::string_view end) {
    // The size test comes first, because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string GetCrystalDesignerPath() {
    std::string value;
    if (!zelk::ReadRegistryPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Seagate Software\\Crystal Reports\\Path", value))
        return "";
    return CrystalDesignerPathFrom(value);
}

std::string CrystalDesignerPathFrom(const std::string& registered) {
    // The registered value may be the program or its folder. "C:\CR\crw32.exe" stays as it is,
    // "C:\CR\" gets the file name, and "C:\CR" gets a slash as well. Upper case serves the
    // comparison only.
    std::string path = Trim(registered);
    if (endsWith(automation::UCase(path), ".EXE")) return path;
    if (endsWith(path, "/") || endsWith(path, "\\")) return path + "crw32.exe";
    return path + "/crw32.exe";
}

std::string GetAppPath(const std::string& program) {
    return registryText("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + program +
                        "\\");
}

std::string FileClassOf(const std::string& extension) {
    std::string fileClass;
    // The extension goes into the key path as given, so it needs its leading dot, as in ".wav".
    if (!zelk::ReadRegistryPath(std::string(kClassesRoot) + extension + "\\", fileClass)) return "";
    return fileClass;
}

std::string FileClassCommand(const std::string& fileClass, const std::string& verb) {
    std::string command;
    zelk::ReadRegistryPath(std::string(kClassesRoot) + fileClass + "\\Shell\\" + verb + "\\Command\\", command);
    return command;
}

std::string GetPlayCommand(const std::string& extension) {
    const std::string fileClass = FileClassOf(extension);
    // Without a class the command path would lack its middle part, so the search ends here.
    // Otherwise "Play" is preferred and "Open" is the fallback.
    if (fileClass.empty()) return "";
    std::string command = FileClassCommand(fileClass, "Play");
    if (command.empty()) command = FileClassCommand(fileClass, "Open");
    return Trim(command);
}

std::optional<std::vector<std::string>> ListDaoEngines(ui::UserInterface& userInterface) {
    try {
        std::string message;
        auto classes = zelk::ListRegistrySubkeys(std::string(kClassesRoot) + "\\", message);
        if (!classes) {
            // No list and no message counts as no engines. With a message, the user sees it and
            // the caller gets nullopt, which thus differs from an empty list.
            if (message.empty()) return std::vector<std::string>{};
            userInterface.message(message);
            return std::nullopt;
        }
        std::vector<std::string> engines;
        for (const automation::Variant& name : *classes) {
            std::string text = name.toString();
            if (std::string_view(text).substr(0, kDaoEngineClass.size()) == kDaoEngineClass)
                engines.push_back(std::move(text));
        }
        // Descending text order puts "DAO.DBEngine.36" ahead of "DAO.DBEngine.35".
        std::sort(engines.begin(), engines.end(), std::greater<>());
        return engines;
    } catch (const std::exception&) {
        userInterface.message(zelk::CurrentErrorDescription());
        return std::nullopt;
    }
}

}  // namespace tarnwick
