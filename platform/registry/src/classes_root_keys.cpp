// HKEY_CLASSES_ROOT (also reached as HKEY_LOCAL_MACHINE\SOFTWARE\CLASSES):
// - ".ext": the file class, here the file type's MIME type from mime.types, written with "."
//   in place of its "/" since "/" separates key names ("text/plain" is "text.plain");
// - "class\shell\open\command": "xdg-open "%1"" when the desktop has an application for the
//   type (xdg-mime); there are no play commands;
// - "Access.Application\CurVer": the desktop-database engine, which is always present;
// - "DAO.DBEngine": the desktop-database engine's class, for the Access query objects.

#include "command_output.h"
#include "key_source.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace registry {
namespace {

// Given out as the default value of "Access.Application\CurVer" without any look at the machine.
constexpr std::string_view kDesktopDatabaseVersion = "Access.Application.SQLite3";
constexpr std::string_view kDesktopDatabaseClass = "DAO.DBEngine";

// Each line is a type followed by its extensions, and the first line that lists the extension
// wins. From "text/plain txt log", the extension "LOG" gives "text/plain". A file that cannot be
// opened ends the loop at once and gives "".
std::string mimeTypeIn(const std::string& file, std::string_view extension) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') continue;
        std::istringstream words(line);
        std::string type, word;
        words >> type;
        while (words >> word)
            if (equalsNoCase(word, extension)) return type;
    }
    return "";
}

// "text/plain" for ".txt"; "" when no mime.types names the extension.
std::string mimeTypeOf(std::string_view extension) {
    // A lone "." is refused too, so the extension is not empty once its dot is removed.
    if (extension.size() < 2 || extension.front() != '.') return "";
    extension.remove_prefix(1);
    // The user's own file is asked first, so its entry overrides the one in /etc.
    if (const char* home = std::getenv("HOME"); home && *home)
        if (std::string type = mimeTypeIn(std::string(home) + "/.mime.types", extension); !type.empty()) return type;
    return mimeTypeIn("/etc/mime.types", extension);
}

// Only the first "/" changes, and mimeTypeOfClass turns the first "." back.
// "application/vnd.ms-excel" becomes "application.vnd.ms-excel" and returns unchanged, as its
// later dots are left alone.
std::string className(const std::string& mimeType) {
    std::string name = mimeType;
    if (auto slash = name.find('/'); slash != std::string::npos) name[slash] = '.';
    return name;
}

// A name without a dot, or with a leading one, gives "", which the callers take as "not a file
// class".
std::string mimeTypeOfClass(std::string_view name) {
    std::string type(name);
    auto dot = type.find('.');
    if (dot == std::string::npos || dot == 0) return "";
    type[dot] = '/';
    return type;
}

// A missing or failing xdg-mime gives no output at all, and blank output also means that no
// application is set.
bool desktopOpens(const std::string& mimeType) {
    auto application = commandOutput({"xdg-mime", "query", "default", mimeType});
    return application && application->find_first_not_of(" \t\r\n") != std::string::npos;
}

std::optional<Value> openCommand(std::string_view classNameText) {
    std::string type = mimeTypeOfClass(classNameText);
    if (type.empty() || !desktopOpens(type)) return std::nullopt;
    std::string opener = findOnPath("xdg-open");
    if (opener.empty()) return std::nullopt;
    return textValue(opener + " \"%1\"");
}

bool isOpenCommandKey(const KeyNames& names) {
    return names.size() == 4 && equalsNoCase(names[1], "shell") && equalsNoCase(names[2], "open") &&
           equalsNoCase(names[3], "command");
}

class ClassesRootKeys final : public KeySource {
public:
    // The two fixed names are tested before the general class rule, since both contain a dot and
    // would otherwise pass as file classes with deeper keys. A dotted name passes without a
    // lookup, so "text.plain\shell" exists even when no application opens the type; only value()
    // asks the desktop.
    bool hasKey(const KeyNames& names) const override {
        if (names.empty()) return true;
        const std::string& first = names[0];
        if (equalsNoCase(first, "Access.Application"))
            return names.size() == 1 || (names.size() == 2 && equalsNoCase(names[1], "CurVer"));
        if (equalsNoCase(first, kDesktopDatabaseClass)) return names.size() == 1;
        if (!first.empty() && first.front() == '.') return names.size() == 1 && !mimeTypeOf(first).empty();
        return names.size() <= 4 && !mimeTypeOfClass(first).empty();
    }

    std::optional<Value> value(const KeyNames& names, std::string_view name) const override {
        if (!name.empty() || names.empty()) return std::nullopt;
        if (names.size() == 2 && equalsNoCase(names[0], "Access.Application") && equalsNoCase(names[1], "CurVer"))
            return textValue(std::string(kDesktopDatabaseVersion));
        // front() needs a non-empty name. Key::open asks hasKey first, and hasKey turns an empty
        // first name away.
        if (names.size() == 1 && names[0].front() == '.') {
            std::string type = mimeTypeOf(names[0]);
            if (type.empty()) return std::nullopt;
            return textValue(className(type));
        }
        if (isOpenCommandKey(names)) return openCommand(names[0]);
        return std::nullopt;
    }

    // Extensions and file classes can be opened by name but are not listed here.
    std::vector<std::string> subkeys(const KeyNames& names) const override {
        if (names.empty()) return {std::string(kDesktopDatabaseClass)};
        return {};
    }
};

}  // namespace

const KeySource& classesRootKeys() {
    static const ClassesRootKeys keys;
    return keys;
}

}  // namespace registry
