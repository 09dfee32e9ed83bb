#pragma once
// Checks of a file by its name alone (stat and access), for every caller that asks whether a
// file is there and may be read or written before it hands the path on.
//
// Such a check never opens the file. The file may be a SQLite database that this process holds
// open through SQLite (the application database, an alias, a copy target), and SQLite's locks
// on it are POSIX record locks of the process: closing any descriptor of the file, wherever in
// the process it was opened, drops every one of them while SQLite goes on as if it held them.
// Another program may then write under a reader, or delete the write-ahead log still in use.
// Whether a file is a database at all is for SQLite itself to say.

#include <string>

namespace automation {

// What stat and access said of a path.
struct FileCheck {
    bool found = false;        // the path names something
    bool regularFile = false;  // a regular file (a link is followed)
    int error = 0;             // errno of the stat or access that failed; 0 when none did
    bool usable() const { return regularFile && error == 0; }
};

// The path as a file that this process may open with accessMode (R_OK, W_OK or both).
FileCheck checkFile(const std::string& path, int accessMode);

}  // namespace automation
