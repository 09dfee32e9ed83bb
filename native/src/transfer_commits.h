#pragma once
// How a transfer commits its writes. When the destination is in autocommit mode the transfer
// runs its own transactions (one per row set or row, so that a failed one can be rolled back
// alone) and puts autocommit back on at the end, whatever happens. When the caller has a
// transaction open (autocommit off) the transfer writes into it and neither commits nor
// rolls it back: the caller's transaction is the caller's.
//
// A transfer that reads through a cursor on the destination's own connection, from a driver
// that closes every cursor at a rollback (psqlODBC reading in blocks), never rolls back
// either: that driver undoes a refused statement by itself, and the transaction goes on.
//
// Into SQLite, where each commit is a write to disk, the transfer may commit in groups of row
// sets instead: SQLite undoes a refused statement alone, so nothing is rolled back, and the
// group's rows count as written once the group is committed.

namespace vumo {

class DbConnection;

class TransferCommits {
public:
    // readsOnDestination: the transfer's read cursor stays open on the destination's
    // connection, and a rollback would close it.
    explicit TransferCommits(DbConnection& destination, bool readsOnDestination = false);
    TransferCommits(const TransferCommits&) = delete;
    TransferCommits& operator=(const TransferCommits&) = delete;
    ~TransferCommits();

    bool ownsTransactions() const { return owns_; }
    // A statement may carry many rows, since a refused one can be undone whole and its rows
    // sent again one by one: in the transfer's own transactions, when undoing them does not
    // close its reading.
    bool carriesManyRows() const { return owns_ && !readsOnDestination_; }
    // A refused statement is undone by rolling the transaction back (so a transaction holds
    // one row set, or one retried row): not in groups, not beside the transfer's reading.
    bool undoesByRollback() const { return carriesManyRows() && !inGroups_; }

    // Commits from now on only at commitGroup().
    void commitInGroups() { inGroups_ = owns_; }
    // The rows go by another connection of the destination's file (SQLite's own), which must
    // take the file's write lock for them: the destination's connection, whose transactions
    // begin as writers, goes back to autocommit and holds no lock; what it still writes is
    // committed statement by statement.
    void yieldToAnotherConnection();
    // Ends the transfer's own transaction (a row set's or a row's); nothing in the caller's,
    // nothing in groups.
    void commit();
    void rollback();
    void commitGroup();

private:
    DbConnection& destination_;
    bool readsOnDestination_;
    bool owns_ = false;
    bool inGroups_ = false;
    bool yielded_ = false;
};

}  // namespace vumo
