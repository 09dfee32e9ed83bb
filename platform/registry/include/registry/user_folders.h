#pragma once
// The folders that are the user's own: the program folder, which holds the application
// database and the files the program keeps, and the private temporary folders.

#include <stdexcept>
#include <string>
#include <string_view>

namespace registry {

// A folder that cannot be had, or that belongs to someone else.
class FolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// TARNWICK_HOME when set, else $XDG_DATA_HOME/tarnwick, else ~/.local/share/tarnwick;
// without a trailing "/". "" when none of them can be named (no home folder).
std::string programFolder();

// The system's temporary folder: $TMPDIR when set, else /tmp; without a trailing "/".
std::string systemTempFolder();

// The folder below which the user's private temporary folders lie: $XDG_RUNTIME_DIR when it
// is set, else the system's temporary folder; without a trailing "/".
std::string userTempFolder();

// Where the private temporary folder of that name lies: $XDG_RUNTIME_DIR/name when
// XDG_RUNTIME_DIR is set, else name-USER in the system's temporary folder.
std::string privateTempFolderPath(std::string_view name);

// Makes the folder (and missing parents, mode 0700) when it is missing. The folder must be
// a real folder (not a link) of the current user that the user can write; otherwise throws
// FolderError with a message that names the folder and the reason.
void ensureOwnFolder(const std::string& path);

// As ensureOwnFolder, and a folder that others can enter is made private again (0700),
// since files of other users' tools could otherwise be read or swapped in it.
void ensurePrivateFolder(const std::string& path);

}  // namespace registry
