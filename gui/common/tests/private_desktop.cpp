/*
 * Builds a throwaway desktop in a fresh folder and points the environment of the whole process at
 * it. Each change goes through setEnv, which remembers the earlier value for the destructor to put
 * back before the folder is removed. Two objects alive together must go in the reverse order of
 * their making, or the later one puts back the earlier one's values.
 */
#include "private_desktop.h"

#include "test_services.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tarnwick::testing {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& text) {
    // An output stream does not create missing folders.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

}  // namespace

PrivateDesktop::PrivateDesktop() : folder_(makeTempFolder("desktop")) {
    const std::filesystem::path root(folder_);
    writeFile(root / "data/applications/tarnwick-test-viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Test viewer\nExec=/bin/true %f\nMimeType=text/plain;\n");
    writeFile(root / "data/applications/mimeapps.list",
              "[Default Applications]\ntext/plain=tarnwick-test-viewer.desktop\n");
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(root / "dirs");
    setEnv("XDG_DATA_HOME", folder_ + "/data");
    setEnv("XDG_CONFIG_HOME", folder_ + "/config");
    setEnv("XDG_DATA_DIRS", folder_ + "/dirs");
    setEnv("XDG_CONFIG_DIRS", folder_ + "/dirs");
    setEnv("HOME", folder_);  // no ~/.mime.types of the user's
    for (const char* desktop :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        setEnv(desktop, "");
}

PrivateDesktop::~PrivateDesktop() {
    // An empty optional marks a variable that was not set at all, so it is unset again.
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder_, ignored);
}

void PrivateDesktop::setEnv(const std::string& name, const std::string& value) {
    // Only the first change of a name is recorded; a second one would otherwise save the test's
    // own value as the original.
    if (!saved_.contains(name)) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value.empty())
        ::unsetenv(name.c_str());
    else
        ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace tarnwick::testing
