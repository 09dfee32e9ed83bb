/*
 * Stores a list of texts as one scrambled file and reads it back, with the log-on entries as its
 * use. Saving joins the texts, scrambles the result and writes it; loading runs the same steps
 * backwards and cuts the text at the separators into the slots the caller supplies. The log-on
 * functions add the path, the keys and a fixed order of four slots, which both must share. Errors
 * come back as text, and an empty text means success.
 */
#include "common/store/logon_file.h"

#include "zelk/engine_errors.h"
#include "zelk/scramble_keys.h"
#include "zelk/text_scrambler.h"
#include "zelk/workspace_file.h"

#include "automation/vb_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace tarnwick {
namespace {

std::string logOnFilePath(const std::string& programDir) { return programDir + "/" + kLogOnFileName; }

// A missing file is made empty, readable by its owner only; an existing one is not touched.
void createIfMissing(const std::string& path) {
    // Without O_TRUNC an existing file keeps its content, and O_NOFOLLOW refuses a path whose last
    // part is a symbolic link. A failure is passed over, as the caller has its empty content
    // already.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

}  // namespace

std::string SaveItems(const std::string& path, const std::string& separator, const std::string& digitKey,
                      const std::string& textKey, const std::vector<std::string>& items) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator stands between items only, so an item must not contain it, or loading
        // would cut that item in two and shift the ones after it.
        if (i > 0) joined += separator;
        joined += items[i];
    }
    std::string errorText;
    zelk::WriteBytesFile(zelk::ScrambleText(joined, digitKey, textKey), path, errorText);
    return errorText;
}

std::string LoadItems(const std::string& path, const std::string& separator, const std::string& digitKey,
                      const std::string& textKey, std::vector<std::string>& items) {
    std::string content, errorText;
    try {
        zelk::ReadBytesFile(content, path, errorText);
        if (content.empty()) createIfMissing(path);
    } catch (const std::exception&) {
        return zelk::CurrentErrorDescription();
    }
    const std::string text = zelk::UnscrambleText(content, digitKey, textKey);
    std::size_t start = 0;
    for (std::string& slot : items) {
        slot.clear();
        // Going on rather than stopping lets the remaining slots be cleared too.
        if (start >= text.size()) continue;
        // With CR LF, "ann", "", "sales" are read so: the first end is 3 and start moves to 5; the
        // next separator is at 5, so the second slot is empty and start moves to 7. An empty
        // separator would be found at start itself each time, so it is taken as none and the first
        // slot gets the whole text.
        const std::size_t end = separator.empty() ? std::string::npos : text.find(separator, start);
        slot = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + separator.size();
    }
    return "";
}

std::string SaveLogOnEntries(const std::string& programDir, const LogOnEntries& entries) {
    const zelk::ScrambleKeys keys = zelk::UserStoreScrambleKeys();
    return SaveItems(logOnFilePath(programDir), automation::vbCrLf, keys.digitKey, keys.textKey,
                     {entries.userName, "", entries.applicationDatabase, entries.workspaceFile});
}

std::string LoadLogOnEntries(const std::string& programDir, LogOnEntries& entries) {
    const zelk::ScrambleKeys keys = zelk::UserStoreScrambleKeys();
    // The number of slots decides how many texts LoadItems hands out, and their order is that of
    // the list in SaveLogOnEntries.
    std::vector<std::string> items(4);
    std::string errorText =
        LoadItems(logOnFilePath(programDir), automation::vbCrLf, keys.digitKey, keys.textKey, items);
    const bool nothingSaved =
        std::all_of(items.begin(), items.end(), [](const std::string& item) { return item.empty(); });
    if (errorText.empty() && !nothingSaved) entries = {items[0], items[1], items[2], items[3]};
    return errorText;
}

}  // namespace tarnwick
