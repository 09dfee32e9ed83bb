#pragma once
// SQLite's locks on a database file as other programs see them.
//
// A connection to a file in WAL mode keeps a read lock on the file's shared bytes for as long as
// it is open; in any mode a read transaction holds it while it lasts. The lock is a POSIX record
// lock of the process: closing any descriptor of the file, anywhere in the process, drops it
// while SQLite goes on as if it held it.

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace tarnwick::testing {

// Asks a child process (fcntl F_GETLK on SQLite's shared bytes) whether this process holds
// a lock on them; false also when the child cannot tell.
bool holdsSqliteReadLock(const std::string& path);

// Another program (the sqlite3 shell) that holds the file in an exclusive transaction, with a
// row of its own written into the table, until it is released: once made, no other
// connection reads or writes the file.
class ExclusiveHolder {
public:
    ExclusiveHolder(const std::string& path, const std::string& table);
    ~ExclusiveHolder() { release(); }
    ExclusiveHolder(const ExclusiveHolder&) = delete;
    ExclusiveHolder& operator=(const ExclusiveHolder&) = delete;

    bool holding() const { return holding_; }
    // Rolls its row back and ends the program.
    void release();

private:
    pid_t pid_ = -1;
    std::FILE* input_ = nullptr;
    bool holding_ = false;
};

}  // namespace tarnwick::testing
