#include "common/system/watched_programs.h"

#include <QObject>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

extern char** environ;

namespace tarnwick {
namespace {

// How a program is started: nothing to read and its output nowhere, so that a program that
// wants a terminal to talk to ends at once, with a failure, instead of waiting unseen on input
// that nobody gives or drawing its screen into the program's output; no signal blocked or
// ignored that the GUI's threads block or ignore.
class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// One running program: its process and the descriptor of it that turns readable when it ends.
// Going before the program ends lets the program run on; the process is then collected by
// whoever inherits it when this process ends.
class Watch : public QSocketNotifier {
public:
    Watch(pid_t pid, int processFd, std::function<void(bool)> whenEnded, QObject& watches)
        : QSocketNotifier(processFd, QSocketNotifier::Read, &watches), pid_(pid), whenEnded_(std::move(whenEnded)) {
        connect(this, &QSocketNotifier::activated, this, [this] { collect(); });
    }
    ~Watch() override {
        setEnabled(false);
        ::close(static_cast<int>(socket()));
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    void collect() {
        int status = 0;
        pid_t ended = 0;
        do {
            ended = ::waitpid(pid_, &status, WNOHANG);
        } while (ended < 0 && errno == EINTR);
        if (ended == 0) return;
        setEnabled(false);
        // a process that someone else collected ended unseen: nothing is known against it
        const bool ranWell = ended < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // What follows the end runs from the watcher's queue, not inside this notifier's signal:
        // it may let the watcher go, and it is dropped when the watcher goes first.
        QMetaObject::invokeMethod(
            parent(), [whenEnded = std::move(whenEnded_), ranWell] { whenEnded(ranWell); }, Qt::QueuedConnection);
        deleteLater();
    }

    pid_t pid_;
    std::function<void(bool)> whenEnded_;
};

}  // namespace

WatchedPrograms::WatchedPrograms() : watches_(std::make_unique<QObject>()) {}

WatchedPrograms::~WatchedPrograms() = default;

bool WatchedPrograms::start(const std::string& program, const std::vector<std::string>& arguments,
                            std::function<void(bool ranWell)> whenEnded) {
    if (program.empty()) return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const SpawnSettings settings;
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), settings.actions(), settings.attributes(), argv.data(), environ) != 0)
        return false;
    // the C library's declaration of pidfd_open lacks C linkage for C++ on this system
    const int processFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (processFd < 0) return true;
    if (!whenEnded) whenEnded = [](bool) {};
    // owned by the watcher's object, which deletes it with itself
    new Watch(pid, processFd, std::move(whenEnded), *watches_);
    return true;
}

}  // namespace tarnwick
