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
    if (!owns_) return;
    // Whatever is not committed by now belongs to a transfer that failed.
    SQLEndTran(SQL_HANDLE_DBC, destination_.handle(), SQL_ROLLBACK);
    SQLSetConnectAttr(destination_.handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      SQL_IS_UINTEGER);
}

void TransferCommits::commit() {
    if (owns_ && !inGroups_) destination_.endTransaction(SQL_COMMIT);
}

void TransferCommits::rollback() {
    if (undoesByRollback()) destination_.endTransaction(SQL_ROLLBACK);
}

void TransferCommits::commitGroup() {
    if (owns_) destination_.endTransaction(SQL_COMMIT);
}

}  // namespace vumo
