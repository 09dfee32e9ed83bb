#pragma once
// How a transfer commits its writes. When the destination is in autocommit mode the transfer
// runs its own transactions (one per row set or row, so that a failed one can be rolled back
// alone) and puts autocommit back on at the end, whatever happens. When the caller has a
// transaction open (autocommit off) the transfer writes into it and neither commits nor
// rolls it back: the caller's transaction is the caller's.

namespace vumo {

class DbConnection;

class TransferCommits {
public:
    explicit TransferCommits(DbConnection& destination);
    TransferCommits(const TransferCommits&) = delete;
    TransferCommits& operator=(const TransferCommits&) = delete;
    ~TransferCommits();

    bool ownsTransactions() const { return owns_; }
    // Ends the transfer's own transaction; nothing in the caller's.
    void commit();
    void rollback();

private:
    DbConnection& destination_;
    bool owns_ = false;
};

}  // namespace vumo
