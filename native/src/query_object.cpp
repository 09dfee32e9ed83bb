#include "query_object.h"

#include "db_connection.h"

namespace vumo {

QueryObject::QueryObject(DbConnection& owner, StatementHandle handle) : owner_(owner), handle_(std::move(handle)) {}

SQLRETURN QueryObject::checkStatementResult(SQLRETURN rc) {
    errorText_.clear();
    return owner_.checkResult(rc, handle(), &errorText_);
}

}  // namespace vumo
