/*
 * Turns a temporary file and a type word into a started desktop program. OpenBlobFile gets an
 * extension and a file from PrepareBlobOpening, looks up the command for that extension and starts
 * it. Movie, sound and text words use the file itself; other words pass the extension check before
 * a copy is made, so a refused type leaves no copy behind. Failures leave as exceptions.
 */
#include "core/records/blob_launch.h"

#include "core/records/result_helpers.h"

#include "common/helpers/file_helpers.h"
#include "common/system/shell_commands.h"

#include "automation/vb_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace tarnwick {
namespace {

// Types that run what they hold when opened: programs, libraries, scripts and desktop launchers.
constexpr std::array<std::string_view, 22> kRunnableTypes{"exe", "com", "bat", "cmd", "pif", "scr",    "msi", "vbs",
                                                          "js",  "jar", "so",  "dll", "sh",  "bash",   "csh", "ksh",
                                                          "zsh", "py",  "pl",  "run", "bin", "desktop"};

}  // namespace

void RequireOpenableExtension(const std::string& extension) {
    // The empty test is needed because all_of accepts an empty text. Taking unsigned char keeps
    // bytes above 127 valid for isalnum, and c < 0x80 then rules out letters that a locale adds. A
    // dot or slash fails too, so the type cannot change the folder of the copy named with it.
    const bool plain = !extension.empty() && std::all_of(extension.begin(), extension.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 && c < 0x80;
    });
    if (!plain)
        throw RefusedBlobType("The blob type \"" + extension + "\" is not a file extension of letters and digits.");
    // The list is in lower case, so "EXE" is found as "exe"; new entries must be lower case as
    // well.
    if (std::find(kRunnableTypes.begin(), kRunnableTypes.end(), automation::LCase(extension)) != kRunnableTypes.end())
        throw RefusedBlobType("A blob is not opened as a program or launcher (\"" + extension + "\").");
}

void RestrictToOwner(const std::string& path) {
    // With replace the file ends with exactly these two rights; those of group and others and the
    // execute bits are dropped.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
}

void NewTempFile(const std::string& oldFile, const std::string& newFile) {
    namespace fs = std::filesystem;
    if (FileExists(newFile)) fs::remove(newFile);
    fs::copy_file(oldFile, newFile, fs::copy_options::overwrite_existing);
    RestrictToOwner(newFile);
}

BlobOpening PrepareBlobOpening(const std::string& file, const std::string& type) {
    if (type == "movie" || type == "sound") return {"avi", file};
    if (type == "text") return {"txt", file};
    const std::string extension = type == "image" ? DetectImageType(file) : type;
    RequireOpenableExtension(extension);
    // The type is appended, not swapped in: "cell.tmp" opened as "pdf" becomes "cell.tmp.pdf".
    const std::string copy = file + "." + extension;
    NewTempFile(file, copy);
    return {extension, copy};
}

void OpenBlobFile(const std::string& file, const std::string& type) {
    const BlobOpening opening = PrepareBlobOpening(file, type);
    const std::string command = GetOpenCommand(opening.extension, opening.file);
    if (command.empty())
        throw std::runtime_error("No program is registered to open files of type \"" + opening.extension + "\".");
    if (!StartCommandLine(command))
        throw std::runtime_error("The program for \"" + opening.extension + "\" could not be started.");
}

}  // namespace tarnwick
