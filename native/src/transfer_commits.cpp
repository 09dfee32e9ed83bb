/*
 * Commits or undoes a transfer's writes, touching the connection's transactions only when the
 * constructor found autocommit on and took them over. Once yielded, the later calls and the
 * destructor do nothing.
 */
#include "transfer_commits.h"

#include <sqlext.h>

#include "db_connection.h"

namespace vumo {

TransferCommits::TransferCommits(DbConnection& destination, bool readsOnDestination)
    : destination_(destination), readsOnDestination_(readsOnDestination) {
    if (destination_.autocommit()) {
        destination_.setAutocommit(false);
        owns_ = true;
    }
}

TransferCommits::~TransferCommits() {
    if (!owns_ || yielded_) return;
    // Whatever is not committed by now belongs to a transfer that failed.
    destination_.abandonTransaction();
}

void TransferCommits::yieldToAnotherConnection() {
    if (!owns_ || yielded_) return;
    // Pending writes are committed before the flag is set, since afterwards nothing here would end
    // their transaction.
    destination_.finishTransaction(SQL_COMMIT);
    yielded_ = true;
}

void TransferCommits::commit() {
    if (owns_ && !inGroups_ && !yielded_) destination_.endTransaction(SQL_COMMIT);
}

void TransferCommits::rollback() {
    if (undoesByRollback() && !yielded_) destination_.endTransaction(SQL_ROLLBACK);
}

void TransferCommits::commitGroup() {
    if (owns_ && !yielded_) destination_.endTransaction(SQL_COMMIT);
}

}  // namespace vumo
