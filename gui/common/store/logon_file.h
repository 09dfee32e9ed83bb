#pragma once
// Scrambled lists of texts in a file, and their one use: the saved log-on file "ZelkLg.bin"
// in the program folder, which keeps the log-on dialog's entries (user name, password slot,
// application-database name, workspace file) joined by CR LF and scrambled with the
// user-store keys. The password slot is always written empty: the dialog asks for the
// password at every log-on.

#include <string>
#include <vector>

namespace tarnwick {

// Joins the items with the separator, scrambles the text with the keys and writes it to the
// file (readable by its owner only; a failed write leaves the old file as it was). "" on
// success, else the failure's description.
std::string SaveItems(const std::string& path, const std::string& separator, const std::string& digitKey,
                      const std::string& textKey, const std::vector<std::string>& items);

// Reads and unscrambles the file and fills every slot of items in order with the texts
// between separators; slots beyond the data become empty, data beyond the last slot is
// ignored. A missing file is created empty and gives empty slots. "" on success, else the
// failure's description, and the slots as they were.
std::string LoadItems(const std::string& path, const std::string& separator, const std::string& digitKey,
                      const std::string& textKey, std::vector<std::string>& items);

inline constexpr const char* kLogOnFileName = "ZelkLg.bin";

struct LogOnEntries {
    std::string userName;
    std::string password;  // never saved
    std::string applicationDatabase;
    std::string workspaceFile;
};

// "ZelkLg.bin" in the program folder, with the user-store keys. Results as SaveItems and
// LoadItems; a failed load leaves the entries as they were, and so does a file that holds no
// entry (a missing file, which LoadItems leaves empty): the caller's start texts stay.
std::string SaveLogOnEntries(const std::string& programDir, const LogOnEntries& entries);
std::string LoadLogOnEntries(const std::string& programDir, LogOnEntries& entries);

}  // namespace tarnwick
