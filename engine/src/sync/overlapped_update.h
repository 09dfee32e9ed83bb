#pragma once
// The update of a target by its differing source rows, written while the classification's walk
// goes on: each part of the rows that the walk has committed to the differing rows' table is
// written through the native library on a thread of its own, in the order of the parts, so that
// a run takes about the longer of the walk and the writing instead of their sum. A part handed
// while the one before it still waits to begin is written with it as one, so that a writing
// that falls behind sets up fewer transfers and leaves one part, not several, for after the
// walk. What the caller sees is one write of all the rows: one count, the log lines of one
// transfer (the rows the target refused, each in the order of the keys, then the outcome), one
// ok-record file.
// A failure stops the writing at once; the rows the target committed before it are counted and
// told, in the error and in the log line, as of one write.

#include "routing/write_dispatch.h"
#include "sync/sync_definition.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ado {
class Cancellation;
}

namespace zelk {

class AliasLookup;
class EngineLog;
class StatementRunner;

class OverlappedUpdate {
public:
    // Differing rows the walk collects before it hands them to the writing.
    static constexpr std::int64_t kPartRows = 2000;

    // Whether the update of the run can be written while its walk reads the target: only a
    // server whose reads neither wait for the writes nor make them wait (PostgreSQL, MariaDB),
    // and only when the differing rows' table can be read by the order of its rows.
    static bool Suits(AliasLookup& aliases, StatementRunner& runner, const ParsedSyncPair& pair);

    // The parts go to the target alias by the pair's update. The caller holds the native
    // library's log head and record files for the write from now until the object's end.
    OverlappedUpdate(AliasLookup& aliases, StatementRunner& runner, EngineLog& log, const ParsedSyncPair& pair,
                     std::string targetAlias);
    // Waits for the part being written; the parts not begun are not written.
    ~OverlappedUpdate();
    OverlappedUpdate(const OverlappedUpdate&) = delete;
    OverlappedUpdate& operator=(const OverlappedUpdate&) = delete;

    // The walk has committed rows up to this count to the differing rows' table: the rows
    // after the last part become the next one. Raises the writing's failure, if any, so that
    // the walk stops.
    void PartCommitted(std::int64_t rows);
    // The walk has committed its last row, with rows up to this count: the rows after the last
    // part become the last part, begun while the walk checks its tables. Failures are left to
    // Finish.
    void WalkCommitted(std::int64_t rows);
    // After the walk, which committed rows up to this count: the rest is written and the
    // outcome logged; the rows written (none and no line when there were no rows). A failure
    // is raised as one write's failure.
    std::int64_t Finish(std::int64_t rows);
    // After the walk or the writing failed: waits for the part being written and, when a part
    // was begun, logs the rows committed before the failure and gives their count; none when
    // nothing was written.
    std::optional<std::int64_t> Abandon() noexcept;

private:
    struct Part {
        NativeTransferSides sides;
        std::int64_t after = 0;  // the rows of the parts before it
    };
    void enqueue(std::int64_t upTo, bool last);
    void writeParts(std::shared_ptr<ado::Cancellation> cancellation);
    void waitForParts();
    void stopAndJoin() noexcept;

    AliasLookup& aliases_;
    StatementRunner& runner_;
    EngineLog& log_;
    const ParsedSyncPair& pair_;
    std::string targetAlias_;
    std::string writeSql_;  // as the target's link runs it, named by its verb in the log
    std::int64_t queuedRows_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Part> parts_;      // every part made; its statements live until the object goes
    std::deque<Part*> pending_;  // made and not begun
    bool busy_ = false;          // a part is being written
    bool begun_ = false;         // a part was begun
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::int64_t written_ = 0;  // the rows the finished parts wrote
    std::int64_t ok_ = 0;       // the library's count of the rows written, failed parts' too
    std::int64_t failed_ = 0;   // rows the target refused
    // the session of a failed part was lost while the part's last commit was under way
    bool commitOutcomeUnknown_ = false;
    std::thread writer_;
};

}  // namespace zelk
