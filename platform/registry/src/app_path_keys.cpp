// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths: where the
// programs that the system starts by name are. The program's own entry gives the program
// folder; the browser is xdg-open; Notepad and WordPad are the user's text editor.

#include "command_output.h"
#include "key_source.h"
#include "registry/user_folders.h"

#include <cstdlib>

namespace registry {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string folderOf(const std::string& file) {
    auto slash = file.rfind('/');
    return slash == std::string::npos ? "" : file.substr(0, slash);
}

std::string textEditor() {
    std::string editor = env("VISUAL");
    if (editor.empty()) editor = env("EDITOR");
    if (editor.empty()) editor = findOnPath("xdg-open");
    return editor;
}

// The full program (default value) and its folder ("path" value) of an entry.
struct AppPath {
    std::string program;
    std::string folder;
};

std::optional<AppPath> appPath(std::string_view exe) {
    if (equalsNoCase(exe, "Tarnwick.exe")) {
        std::string folder = programFolder();
        if (folder.empty()) return std::nullopt;
        // "path" ends in "/" so that callers that cut it at its last separator keep the folder.
        return AppPath{folder + "/tarnwick", folder + "/"};
    }
    std::string program;
    if (equalsNoCase(exe, "IEXPLORE.EXE"))
        program = findOnPath("xdg-open");
    else if (equalsNoCase(exe, "Notepad.exe") || equalsNoCase(exe, "Wordpad.exe"))
        program = textEditor();
    if (program.empty()) return std::nullopt;
    return AppPath{program, folderOf(findOnPath(program.substr(0, program.find(' '))))};
}

class AppPathKeys final : public KeySource {
public:
    bool hasKey(const KeyNames& names) const override {
        return names.empty() || (names.size() == 1 && appPath(names[0]).has_value());
    }

    std::optional<Value> value(const KeyNames& names, std::string_view name) const override {
        if (names.size() != 1) return std::nullopt;
        auto entry = appPath(names[0]);
        if (!entry) return std::nullopt;
        if (name.empty()) return textValue(entry->program);
        if (equalsNoCase(name, "path") && !entry->folder.empty()) return textValue(entry->folder);
        return std::nullopt;
    }

    std::vector<std::string> subkeys(const KeyNames& names) const override {
        if (!names.empty()) return {};
        std::vector<std::string> names_;
        for (const char* exe : {"Tarnwick.exe", "IEXPLORE.EXE", "Notepad.exe", "Wordpad.exe"})
            if (appPath(exe)) names_.emplace_back(exe);
        return names_;
    }
};

}  // namespace

const KeySource& appPathKeys() {
    static const AppPathKeys keys;
    return keys;
}

}  // namespace registry
