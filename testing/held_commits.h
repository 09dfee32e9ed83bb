#pragma once
// A session lost while its commit is under way, on the spare PostgreSQL server and at the
// moment a test chooses. The commits of one role of the test's own are held: the server waits
// before it answers them for a synchronous standby that never comes (synchronous_standby_names
// names one; the role's sessions wait for it, everyone else's commit as before). A held commit
// is made on the server already, neither seen by other sessions nor told to its client. The
// test decides for each one as it comes: let it go (pg_cancel_backend), and its client learns
// that it committed; or cut its session (pg_terminate_backend), and the server keeps the rows
// while the client learns only that its session is gone. Needs PostgreSQL's client library.

#include "test_services.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace tarnwick::testing {

class HeldCommits {
public:
    // A commit that the server holds: its session, and the statement that committed ("COMMIT",
    // "COPY ... FROM STDIN", a statement of its own in autocommit mode).
    struct Commit {
        int pid = 0;
        std::string statement;
    };
    enum class Decision { LetGo, Cut };

    // spare: the spare server's data source, as its superuser. decide is asked once for each
    // held commit, in the order they come, on a thread of the object's own. The spare server is
    // held for the object's life (SpareServerLease).
    HeldCommits(const DataSource& spare, std::function<Decision(const Commit&)> decide);
    // The server's settings as they were: no commit is held any more.
    ~HeldCommits();
    HeldCommits(const HeldCommits&) = delete;
    HeldCommits& operator=(const HeldCommits&) = delete;

    // False, with the reason in failure(), when the server could not be set up.
    bool ready() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // The spare data source as the role whose commits are held.
    const DataSource& heldSource() const { return held_; }
    // The commits whose sessions were cut so far.
    int cuts() const { return cuts_; }

    struct Sessions;

private:
    void watch();

    SpareServerLease lease_;
    DataSource held_;
    std::function<Decision(const Commit&)> decide_;
    std::unique_ptr<Sessions> sessions_;
    std::string failure_;
    std::set<std::pair<int, std::string>> decided_;  // by session and the start of its statement
    std::atomic<int> cuts_{0};
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

}  // namespace tarnwick::testing
