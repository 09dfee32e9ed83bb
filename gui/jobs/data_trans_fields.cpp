#include "jobs/data_trans_fields.h"

#include "common/shared_procedures.h"

#include "automation/vb_text.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kTaskInsert = 1;
constexpr std::int32_t kTaskUpdate = 2;
constexpr std::int32_t kClearTargetExtra = 8;
constexpr std::int32_t kClearLike = 16;
constexpr std::int32_t kClearUnlike = 32;

}  // namespace

TableText SplitTableText(const std::string& text) {
    TableText split;
    const std::string s = automation::Trim(text);
    if (s.empty()) {
        split.error = "Empty entry.";
        return split;
    }
    const std::size_t p = automation::InStrB(s, "(");
    if (p == 0) split.error = "Missing '('.";
    else if (p == 1) split.error = "Missig table name.";
    else if (p == s.size()) split.error = "Missig fields.";
    if (!split.error.empty()) return split;
    split.table = automation::Trim(s.substr(0, p - 1));
    const std::string rest = automation::Trim(s.substr(p));
    if (rest.empty() || rest.back() != ')') {
        split.error = "Missing '('.";
        return split;
    }
    split.fields = automation::Trim(rest.substr(0, rest.size() - 1));
    return split;
}

std::int32_t ActionCodeFromChecks(const std::string& jobType, const JobOptionChecks& checks) {
    if (jobType == "TRANSFER_DATA") return (checks.extra ? kTaskInsert : 0) + (checks.unlike ? kTaskUpdate : 0);
    if (jobType == "DELETE_DATA")
        return (checks.extra ? kClearTargetExtra : 0) + (checks.unlike ? kClearUnlike : 0) +
               (checks.like ? kClearLike : 0);
    return 0;
}

std::optional<JobOptionChecks> ChecksFromActionCode(const std::string& jobType, std::int32_t code,
                                                    JobOptionChecks current) {
    if (jobType == "TRANSFER_DATA") {
        current.extra = HasAllBits(code, kTaskInsert);
        current.unlike = HasAllBits(code, kTaskUpdate);
        return current;
    }
    if (jobType == "DELETE_DATA") {
        current.extra = HasAllBits(code, kClearTargetExtra);
        current.unlike = HasAllBits(code, kClearUnlike);
        current.like = HasAllBits(code, kClearLike);
        return current;
    }
    return std::nullopt;
}

}  // namespace tarnwick
