/*
 * Converts between what the job editor shows and what a job stores. SplitTableText cuts a table
 * text at its first "(" and reports failure through the error field instead of throwing. The other
 * two functions are inverses for the boxes that a job type uses.
 */
#include "jobs/data_trans_fields.h"

#include "automation/vb_text.h"
#include "zelk/sync_task_bits.h"

namespace tarnwick {

TableText SplitTableText(const std::string& text) {
    TableText split;
    const std::string s = automation::Trim(text);
    if (s.empty()) {
        split.error = "Empty entry.";
        return split;
    }
    // The position counts from 1: in "[a].t(x, y)" it is 6, so the first 5 characters are the
    // table and substr(6), "x, y)", is the rest.
    const std::size_t p = automation::InStrB(s, "(");
    if (p == 0)
        split.error = "Missing '('.";
    else if (p == 1)
        split.error = "Missig table name.";
    else if (p == s.size())
        split.error = "Missig fields.";
    if (!split.error.empty()) return split;
    split.table = automation::Trim(s.substr(0, p - 1));
    const std::string rest = automation::Trim(s.substr(p));
    if (rest.empty() || rest.back() != ')') {
        split.error = "Missing '('.";
        return split;
    }
    // Only the last ")" is dropped, so parentheses inside the column list stay.
    split.fields = automation::Trim(rest.substr(0, rest.size() - 1));
    return split;
}

// The codes are separate bits, so their sum loses nothing: a delete with extra and like gives 8 +
// 16 = 24, which ChecksFromActionCode splits again.
std::int32_t ActionCodeFromChecks(const std::string& jobType, const JobOptionChecks& checks) {
    if (jobType == "TRANSFER_DATA")
        return (checks.extra ? zelk::kTaskInsert : 0) + (checks.unlike ? zelk::kTaskUpdate : 0);
    if (jobType == "DELETE_DATA")
        return (checks.extra ? zelk::kClearTargetExtra : 0) + (checks.unlike ? zelk::kClearUnlike : 0) +
               (checks.like ? zelk::kClearLike : 0);
    return 0;
}

// Works on its own copy of the boxes: for TRANSFER_DATA the like box comes back as it was passed
// in, since no bit of that type describes it.
std::optional<JobOptionChecks> ChecksFromActionCode(const std::string& jobType, std::int32_t code,
                                                    JobOptionChecks current) {
    if (jobType == "TRANSFER_DATA") {
        current.extra = zelk::HasTaskBits(code, zelk::kTaskInsert);
        current.unlike = zelk::HasTaskBits(code, zelk::kTaskUpdate);
        return current;
    }
    if (jobType == "DELETE_DATA") {
        current.extra = zelk::HasTaskBits(code, zelk::kClearTargetExtra);
        current.unlike = zelk::HasTaskBits(code, zelk::kClearUnlike);
        current.like = zelk::HasTaskBits(code, zelk::kClearLike);
        return current;
    }
    return std::nullopt;
}

}  // namespace tarnwick
