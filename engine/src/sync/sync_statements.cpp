#include "sync/sync_statements.h"

namespace zelk::sync_statements {

std::string RemoveSourceRows(SqlDialect sourceDialect) {
    return CorrelatedDeleteHead(sourceDialect, "{SOURCE2}", "s") + " {WHERE S_FILTER}";
}

std::string TargetKeyListed(std::string_view classTable) {
    return "EXISTS(SELECT s.* FROM {" + std::string(classTable) + "} s WHERE {s.TKEY=t.TKEY})";
}

std::string SourceKeyListed(std::string_view classTable) {
    return "EXISTS(SELECT t.* FROM {" + std::string(classTable) + "} t WHERE {t.SKEY=s.SKEY})";
}

}  // namespace zelk::sync_statements
