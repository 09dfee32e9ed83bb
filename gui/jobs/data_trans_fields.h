#pragma once
// The texts and codes of a data-management job as its editor reads and writes them: a table
// text split into its table and column list, and the option boxes of a job type turned into
// the job's action code (the operations' task type) and back.

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick {

// A table text "[alias].table(col, col)" split: the table before the first "(", the column list
// inside the parentheses, both trimmed; or the first error found.
struct TableText {
    std::string table;
    std::string fields;
    std::string error;
};
TableText SplitTableText(const std::string& text);

// The three option boxes of a job type: "Extra", "Unlike" and "Like".
struct JobOptionChecks {
    bool extra = false;
    bool unlike = false;
    bool like = false;
    friend bool operator==(const JobOptionChecks&, const JobOptionChecks&) = default;
};

// TRANSFER_DATA: 1 extra + 2 unlike; DELETE_DATA: 8 extra + 32 unlike + 16 like; else 0.
std::int32_t ActionCodeFromChecks(const std::string& jobType, const JobOptionChecks& checks);
// The boxes a stored code sets for the job type: the type's boxes by their bits, the others as
// they are; none for a type whose boxes the code does not touch.
std::optional<JobOptionChecks> ChecksFromActionCode(const std::string& jobType, std::int32_t code,
                                                    JobOptionChecks current);

}  // namespace tarnwick
