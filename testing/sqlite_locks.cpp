/*
 * Asks about and takes locks on a SQLite file from outside this process. The read-lock check forks
 * a child that probes the lock bytes and answers through its exit status. The exclusive holder
 * drives a sqlite3 shell through two pipes: statements go in through one, and the answer comes
 * back through the other. Its constructor waits for that answer, and release() ends the
 * transaction and reaps the shell.
 */
#include "sqlite_locks.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace tarnwick::testing {
namespace {

// Where SQLite's unix file locks lie: readers lock the range of shared bytes above the
// pending byte at 1 GiB.
constexpr off_t kSharedFirst = 0x40000000 + 2;
// The range runs from byte 1073741826 to 1073742335, both included.
constexpr off_t kSharedSize = 510;

// In the child: only calls that are safe after a fork of a process with threads.
[[noreturn]] void answerInChild(const char* path, pid_t parent) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) ::_exit(2);
    struct flock probe {};
    // A write lock conflicts with read and write locks alike, so the probe finds either; a read
    // probe would miss other readers. F_GETLK only asks and takes no lock.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kSharedFirst;
    probe.l_len = kSharedSize;
    if (::fcntl(fd, F_GETLK, &probe) != 0) ::_exit(2);
    ::_exit(probe.l_type != F_UNLCK && probe.l_pid == parent ? 0 : 1);
}

}  // namespace

// F_GETLK never reports the caller's own locks, and a forked child does not inherit them, so a
// child can see this process's lock as a stranger's. It exits with 0 for a lock held by the
// parent, 1 for none found and 2 when it cannot tell; only 0 gives true.
bool holdsSqliteReadLock(const std::string& path) {
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) answerInChild(path.c_str(), parent);
    if (child < 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tarnwick::testing

namespace tarnwick::testing {

ExclusiveHolder::ExclusiveHolder(const std::string& path, const std::string& table) {
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose the close-on-exec flag, so the shell keeps these two ends and
    // none of the other pipe descriptors.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const char* shell = "sqlite3";
    char* argv[] = {const_cast<char*>(shell), const_cast<char*>(path.c_str()), nullptr};
    const int spawned = ::posix_spawnp(&pid_, shell, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    input_ = ::fdopen(input[1], "w");
    std::FILE* answers = ::fdopen(output[0], "r");
    if (spawned != 0 || !input_ || !answers) {
        // After a failed spawn there is no child, and -1 keeps release() from waiting for one.
        pid_ = spawned == 0 ? pid_ : -1;
        if (answers) std::fclose(answers);
        return;
    }
    // the shell's answer comes once the lock is taken and the row written
    std::fprintf(input_, "BEGIN EXCLUSIVE;\nINSERT INTO %s DEFAULT VALUES;\nSELECT 'held';\n", table.c_str());
    // Without the flush the statements could stay in the buffer, and the read below would wait for
    // ever.
    std::fflush(input_);
    char line[64] = {};
    holding_ = std::fgets(line, sizeof line, answers) != nullptr && std::string(line) == "held\n";
    std::fclose(answers);
}

// The shell is told to quit and its input closed before the wait, which would otherwise not end. A
// second call does nothing, so the destructor may follow an explicit release.
void ExclusiveHolder::release() {
    if (input_) {
        std::fputs("ROLLBACK;\n.quit\n", input_);
        std::fclose(input_);
        input_ = nullptr;
    }
    if (pid_ > 0) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    holding_ = false;
}

}  // namespace tarnwick::testing
