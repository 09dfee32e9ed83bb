/*
 * Makes a PostgreSQL server hold the commits of one role, so that a callback can decide how each
 * of them ends. The constructor names a standby for synchronous replication, waits until new
 * sessions of the role see it, and starts a thread that runs watch. That thread looks for waiting
 * commits, asks decide_ and ends the wait. A step that fails leaves its reason in failure_ and no
 * thread starts; the destructor joins the thread before it resets the server.
 */
#include "held_commits.h"

#include "odbc/pg_client.h"

#include <chrono>
#include <cstdlib>

namespace tarnwick::testing {
namespace {

constexpr const char* kRole = "tarnwick_held";
constexpr const char* kPassword = "held-commits-test";
constexpr const char* kNoStandby = "tarnwick_no_standby";
constexpr auto kLook = std::chrono::milliseconds(2);
constexpr auto kSettingsWait = std::chrono::seconds(10);

}  // namespace

#ifdef TARNWICK_WITH_LIBPQ

// Two sessions, because a libpq connection must not be used by two threads at once: the
// constructor and destructor use settings, the thread uses watcher.
struct HeldCommits::Sessions {
    odbc::pg::Session settings;
    odbc::pg::Session watcher;
};

namespace {

// Runs the statement; the server's message when it fails, else "".
std::string run(PGconn* session, const std::string& statement) {
    const odbc::pg::Result result{PQexec(session, statement.c_str())};
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return "";
    return statement + ": " + odbc::pg::failureText(session, result.get());
}

// The role's new sessions wait for the standby: the server has read its settings again.
bool heldForNewSessions(const DataSource& held) {
    const auto until = std::chrono::steady_clock::now() + kSettingsWait;
    do {
        // Each try logs on anew, since settings given to a role are applied at logon. The reload
        // is only a signal to the server, so the first tries may still see the old values.
        const odbc::pg::Session session = odbc::pg::logOnAs(held.name, "", held.user, held.password);
        if (session) {
            const std::string check = "SELECT current_setting('synchronous_standby_names') = '" +
                                      std::string(kNoStandby) + "' AND current_setting('synchronous_commit') = 'on'";
            const odbc::pg::Result result{PQexec(session.get(), check.c_str())};
            if (PQresultStatus(result.get()) == PGRES_TUPLES_OK && std::string(PQgetvalue(result.get(), 0, 0)) == "t")
                return true;
        }
        std::this_thread::sleep_for(kLook);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

}  // namespace

HeldCommits::HeldCommits(const DataSource& spare, std::function<Decision(const Commit&)> decide)
    : held_{spare.server, spare.name, kRole, kPassword},
      decide_(std::move(decide)),
      sessions_(std::make_unique<Sessions>()) {
    sessions_->settings = odbc::pg::logOnAs(spare.name, "", spare.user, spare.password);
    sessions_->watcher = odbc::pg::logOnAs(spare.name, "", spare.user, spare.password);
    if (!sessions_->settings || !sessions_->watcher) {
        failure_ = "cannot log on to the spare server " + spare.name;
        return;
    }
    // Everyone else commits as before, even when a test that ended early left the standby named.
    const std::string statements[] = {
        "SET synchronous_commit = local",
        "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '" + std::string(kRole) +
            "') THEN CREATE ROLE " + kRole + "; END IF; END $$",
        std::string("ALTER ROLE ") + kRole + " LOGIN PASSWORD '" + kPassword + "'",
        std::string("GRANT CREATE ON SCHEMA public TO ") + kRole,
        std::string("ALTER ROLE ") + kRole + " SET synchronous_commit = on",
        "ALTER SYSTEM SET synchronous_commit = local",
        std::string("ALTER SYSTEM SET synchronous_standby_names = '") + kNoStandby + "'",
        "SELECT pg_reload_conf()",
    };
    // Sent one at a time, because ALTER SYSTEM is refused in a transaction block and several
    // statements in one PQexec would form one.
    for (const std::string& statement : statements) {
        failure_ = run(sessions_->settings.get(), statement);
        if (!failure_.empty()) return;
    }
    if (!heldForNewSessions(held_)) {
        failure_ = "the spare server does not hold the commits of " + std::string(kRole);
        return;
    }
    watcher_ = std::thread([this] { watch(); });
}

HeldCommits::~HeldCommits() {
    stopping_ = true;
    // There is no thread to join when the constructor gave up early. Otherwise the join also waits
    // for a decision still being made.
    if (watcher_.joinable()) watcher_.join();
    if (!sessions_->settings) return;
    // the commits still held go on once no standby is named
    for (const char* statement : {"ALTER SYSTEM RESET synchronous_standby_names",
                                  "ALTER SYSTEM RESET synchronous_commit", "SELECT pg_reload_conf()"})
        run(sessions_->settings.get(), statement);
}

void HeldCommits::watch() {
    PGconn* session = sessions_->watcher.get();
    // A backend waiting for a synchronous standby shows the wait event SyncRep. Its query_start
    // tells one commit from the next in the same session.
    const std::string held =
        "SELECT pid, query, query_start::text FROM pg_stat_activity WHERE wait_event = 'SyncRep' "
        "AND usename = '" +
        std::string(kRole) + "' ORDER BY query_start";
    while (!stopping_) {
        const odbc::pg::Result result{PQexec(session, held.c_str())};
        // A failed query yields no rows to visit, and the next look tries again.
        for (int row = 0; PQresultStatus(result.get()) == PGRES_TUPLES_OK && row < PQntuples(result.get()); ++row) {
            const int pid = std::atoi(PQgetvalue(result.get(), row, 0));
            // one wait of a session is one commit: the session's statement began when it began
            if (!decided_.insert({pid, PQgetvalue(result.get(), row, 2)}).second) continue;
            // The callback runs on the watcher thread, so while it blocks, other held commits stay
            // held.
            const Decision decision = decide_({pid, PQgetvalue(result.get(), row, 1)});
            if (decision == Decision::Cut) ++cuts_;
            // The commit is already on the server's own disk in both cases. Cancelling ends only
            // the wait, so the client hears of success with a warning; terminating drops the
            // connection before the client hears anything.
            run(session,
                std::string(decision == Decision::Cut ? "SELECT pg_terminate_backend(" : "SELECT pg_cancel_backend(") +
                    std::to_string(pid) + ")");
        }
        std::this_thread::sleep_for(kLook);
    }
}

#else  // without PostgreSQL's client library nothing is held

// Left empty, but still defined so that the unique_ptr can create and destroy it.
struct HeldCommits::Sessions {};

HeldCommits::HeldCommits(const DataSource& spare, std::function<Decision(const Commit&)> decide)
    : held_{spare.server, spare.name, kRole, kPassword},
      decide_(std::move(decide)),
      sessions_(std::make_unique<Sessions>()),
      failure_("the tests were built without PostgreSQL's client library") {}

HeldCommits::~HeldCommits() = default;

void HeldCommits::watch() {}

#endif

}  // namespace tarnwick::testing
