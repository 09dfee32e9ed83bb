/*
 * Saves and loads lists of text lines behind a fixed header, plain or scrambled. Saving joins the
 * engine's lines, puts the header in front, scrambles the whole if asked and replaces the file.
 * Loading accepts the content as it stands or, failing that, unscrambled, and hands the lines to
 * the engine only once the header has been verified. Both directions take their keys from
 * WorkspaceScrambleKeys, so a scrambled file opens only under the keys it was written with.
 */
#include "zelk/workspace_file.h"

#include "base/file_errors.h"
#include "system/file_replacement.h"
#include "zelk/scramble_keys.h"
#include "zelk/text_scrambler.h"

#include "automation/engine_error.h"
#include "automation/vb_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zelk {
namespace {

// Text shorter than the header yields a shorter piece, which compares unequal.
bool startsWithHeader(std::string_view text) { return text.substr(0, WorkspaceHeader.size()) == WorkspaceHeader; }

}  // namespace

void WriteBytesFile(const std::string& text, const std::string& path, std::string& errorText) {
    errorText.clear();
    try {
        // Mode 0600 lets only the file's owner read or write it.
        FileReplacement file(path, 0600);  // it may hold passwords
        file.write(text);
        file.replaceExisting();
    } catch (const automation::EngineError& error) {
        errorText = error.description();
    }
}

void ReadBytesFile(std::string& text, const std::string& path, std::string& errorText) {
    text.clear();
    errorText.clear();
    automation::FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        // A file that does not exist reads as empty text without an error; other failures to open
        // are raised, not put in errorText.
        if (errno == ENOENT) return;
        RaiseFileError("Cannot open", path, errno);
    }
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) return;
        if (got < 0) {
            // A read interrupted by a signal is tried again.
            if (errno == EINTR) continue;
            // Kept before clear(), as later calls may change errno.
            int error = errno;
            text.clear();
            RaiseFileError("Cannot read", path, error);
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// The result of unlink is ignored, so a failed removal goes unreported just as an absent file
// does.
void DeleteFileIfExists(const std::string& path) { ::unlink(path.c_str()); }

bool SaveItemsFile(const std::string& path, const std::string& text, bool scramble, std::string& errorText) {
    std::string content = std::string(WorkspaceHeader) + automation::vbCrLf + text;
    if (scramble) {
        const ScrambleKeys keys = WorkspaceScrambleKeys();
        // The header is scrambled along with the lines; its reappearance after unscrambling is how
        // loading recognises the keys.
        content = ScrambleText(content, keys.digitKey, keys.textKey);
    }
    WriteBytesFile(content, path, errorText);
    return errorText.empty();
}

bool LoadItemsFile(const std::string& path, std::string& text, std::string& errorText) {
    std::string content;
    ReadBytesFile(content, path, errorText);
    text.clear();
    if (!errorText.empty()) return false;
    if (!startsWithHeader(content)) {
        const ScrambleKeys keys = WorkspaceScrambleKeys();
        content = UnscrambleText(content, keys.digitKey, keys.textKey);
        // False with an empty errorText means that neither reading of the content shows the
        // header.
        if (!startsWithHeader(content)) return false;
    }
    std::string_view rest = std::string_view(content).substr(WorkspaceHeader.size());
    // The header alone is an empty list; anything else after it must begin a new line (a file
    // whose lines an editor ended with LF alone included).
    if (const std::string_view lineBreak = automation::vbCrLf; rest.starts_with(lineBreak))
        rest.remove_prefix(lineBreak.size());
    else if (!rest.empty() && rest.front() == '\n')
        rest.remove_prefix(1);
    else if (!rest.empty())
        return false;
    text = std::string(rest);
    return true;
}

bool SaveAliasList(const std::string& path, bool scramble, WorkspaceLines& engine, std::string& errorText) {
    std::string joined, line;
    // A flag rather than a test for empty text, because the first line may itself be empty: "" and
    // "a" must join as a line break and "a".
    bool first = true;
    while (engine.GetNextWorkspaceLine(line)) {
        if (!first) joined += automation::vbCrLf;
        joined += line;
        first = false;
    }
    return SaveItemsFile(path, joined, scramble, errorText);
}

bool LoadAliasList(const std::string& path, WorkspaceLines& engine) {
    std::string body, errorText;
    if (!LoadItemsFile(path, body, errorText)) return false;
    // Lines end with CR LF; one ended with LF alone is read the same.
    std::size_t start = 0;
    // For "a", CR LF, "b", the first pass finds LF at 2, cuts "a" and goes on at 3; the second
    // finds none, adds "b" and stops. A body that ends with a line break adds no empty line after
    // it.
    while (start < body.size()) {
        const auto end = body.find('\n', start);
        std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        engine.AddWorkspaceLine(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

}  // namespace zelk
