#include "common/system/watched_programs.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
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

// How often a program is looked at where the system gives no descriptor of its process.
constexpr std::chrono::milliseconds kPollInterval{250};

// One running program: its process, followed through the descriptor of it that turns readable
// when it ends or, where the system has no such descriptors, looked at on a timer (the process
// is this program's child, so looking at it costs one call and never waits). Going before the
// program ends lets the program run on; the process is then collected by whoever inherits it
// when this process ends.
class Watch : public QObject {
public:
    Watch(pid_t pid, int processFd, std::function<void(bool)> whenEnded, QObject& watches)
        : QObject(&watches), pid_(pid), whenEnded_(std::move(whenEnded)) {
        if (processFd >= 0) {
            notifier_ = std::make_unique<QSocketNotifier>(processFd, QSocketNotifier::Read);
            connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { collect(); });
        } else {
            poll_ = std::make_unique<QTimer>();
            connect(poll_.get(), &QTimer::timeout, this, [this] { collect(); });
            poll_->start(kPollInterval);
        }
    }
    ~Watch() override { stop(); }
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
        stop();
        // a process that someone else collected ended unseen: nothing is known against it
        const bool ranWell = ended < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // What follows the end runs from the watcher's queue, not inside this watch's signal:
        // it may let the watcher go, and it is dropped when the watcher goes first.
        QMetaObject::invokeMethod(
            parent(), [whenEnded = std::move(whenEnded_), ranWell] { whenEnded(ranWell); }, Qt::QueuedConnection);
        deleteLater();
    }

    // Called inside the notifier's or the timer's signal too: they go only with the watch.
    void stop() {
        if (poll_) poll_->stop();
        if (notifier_ && notifier_->isEnabled()) {
            notifier_->setEnabled(false);
            ::close(static_cast<int>(notifier_->socket()));
        }
    }

    pid_t pid_;
    std::function<void(bool)> whenEnded_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> poll_;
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
    // the C library's declaration of pidfd_open lacks C linkage for C++ on this system; without
    // a descriptor (an older kernel) the watch looks at the process on a timer
    const int processFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (!whenEnded) whenEnded = [](bool) {};
    // owned by the watcher's object, which deletes it with itself
    new Watch(pid, processFd, std::move(whenEnded), *watches_);
    return true;
}

}  // namespace tarnwick
