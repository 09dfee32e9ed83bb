#pragma once
// The option boxes of the data-management job editor ("Extra", "Unlike" and "Like"): shown,
// captioned and checked by the job type, and read into the job's action code and set from it.

#include "jobs/data_trans_fields.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QWidget;

namespace tarnwick {

class JobOptionBoxes {
public:
    // The boxes ExtraCheck, UnlikeCheck and LikeCheck at their design places on the page.
    explicit JobOptionBoxes(QWidget& page);

    // The boxes that the job type shows, with its captions and first checks; a text of no job
    // type changes nothing.
    void ApplyJobType(const std::string& jobType);
    // The boxes as a window without a job type shows them: all three, unchecked, first captions.
    void ShowNoJobType();
    JobOptionChecks checks() const;
    void setChecks(const JobOptionChecks& checks);
    // The boxes of the job type set from a stored code.
    void ChecksFromActionCode(const std::string& jobType, std::int32_t code);
    std::int32_t ActionCodeFromChecks(const std::string& jobType) const;

private:
    QCheckBox* ExtraCheck_;
    QCheckBox* UnlikeCheck_;
    QCheckBox* LikeCheck_;
};

}  // namespace tarnwick
