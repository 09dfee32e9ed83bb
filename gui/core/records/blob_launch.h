#pragma once
// Opening a long cell's temporary file in the program the desktop associates with its type,
// as the record browser and the blob viewer do. The cell's bytes come from a database, and the
// type is typed by the user, so a copy opened by type is kept private (0600) and a type that
// would run the content itself (programs, libraries, scripts, launchers) is refused. Programs
// start by their argument list, never through a shell.

#include <stdexcept>
#include <string>

namespace tarnwick {

// A type that cannot be used to open a cell: not letters and digits, or one that runs content.
class RefusedBlobType : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises RefusedBlobType unless the extension is letters and digits only and is no executable
// or launcher type.
void RequireOpenableExtension(const std::string& extension);

// Only the file's owner may read and write it. Failures are raised.
void RestrictToOwner(const std::string& path);

// Replaces newFile by a copy of oldFile that only its owner may read and write; an existing
// newFile is deleted first. Failures of the copy are raised.
void NewTempFile(const std::string& oldFile, const std::string& newFile);

// The extension a type word opens with, and the file opened: "movie" and "sound" open the
// file as it is under "avi", "text" under "txt", "image" a copy named after the picture's
// detected kind, any other word (an extension) a copy named with it.
struct BlobOpening {
    std::string extension;
    std::string file;
};
BlobOpening PrepareBlobOpening(const std::string& file, const std::string& type);

// Opens the file for the type word as PrepareBlobOpening says, without waiting. Raises
// RefusedBlobType for a refused extension and a runtime_error when no program is registered
// for it or it cannot be started.
void OpenBlobFile(const std::string& file, const std::string& type);

}  // namespace tarnwick
