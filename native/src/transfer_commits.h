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
    // A refused statement of many rows can be undone whole, so that its rows go again one by
    // one: only in the transfer's own transactions, rolled back without closing its reading.
    bool canUndoStatements() const { return owns_ && !readsOnDestination_; }
    // Ends the transfer's own transaction; nothing in the caller's.
    void commit();
    void rollback();

private:
    DbConnection& destination_;
    bool readsOnDestination_;
    bool owns_ = false;
};

}  // namespace vumo
