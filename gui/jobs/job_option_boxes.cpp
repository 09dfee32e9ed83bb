/*
 * Sets three check boxes from a job type and turns their ticks into an action code and back. A
 * constant table holds visibility, first ticks and captions for each job type, and ApplyJobType
 * copies the matching row into the boxes. The code conversions are left to free functions of the
 * same names, which take the ticks as one JobOptionChecks value. The ticks are kept only in the
 * boxes, so a hidden box still counts in what checks() returns.
 */
#include "jobs/job_option_boxes.h"

#include "common/framework/placed_controls.h"

#include <QCheckBox>

namespace tarnwick {
namespace {

// How applying a job type sets the three option boxes; none for a text of no job type.
struct JobTypeOptions {
    const char* jobType;
    bool extraShown, unlikeShown, likeShown;
    JobOptionChecks checks;
    const char* extraCaption;
    const char* unlikeCaption;
    const char* likeCaption;  // none: captions unchanged
};
constexpr JobTypeOptions kJobTypeOptions[] = {
    {"COMPARE_DATA", false, false, false, {}, nullptr, nullptr, nullptr},
    {"TRANSFER_DATA", true, true, false, {true, true, false}, "Transfer Extra", "Transfer Unlike", nullptr},
    {"RELOCATE_DATA", false, false, false, {}, nullptr, nullptr, nullptr},
    {"DELETE_DATA", true, true, true, {false, false, true}, "Delete Extra", "Delete Unlike", "Delete Like"},
};

// The captions before any job type is applied.
constexpr const char* kFirstExtraCaption = "Trasfer Extra";
constexpr const char* kFirstUnlikeCaption = "Trasfer Unlike";
constexpr const char* kFirstLikeCaption = "Trasfer Like";

}  // namespace

JobOptionBoxes::JobOptionBoxes(QWidget& page)
    : ExtraCheck_(&placedCaption<QCheckBox>(page, "ExtraCheck", kFirstExtraCaption, {1380, 3435, 1900, 315})),
      UnlikeCheck_(&placedCaption<QCheckBox>(page, "UnlikeCheck", kFirstUnlikeCaption, {3330, 3435, 1900, 315})),
      LikeCheck_(&placedCaption<QCheckBox>(page, "LikeCheck", kFirstLikeCaption, {5280, 3435, 1890, 315})) {}

void JobOptionBoxes::ShowNoJobType() {
    for (QCheckBox* box : {ExtraCheck_, UnlikeCheck_, LikeCheck_}) box->setVisible(true);
    setChecks({});
    ExtraCheck_->setText(kFirstExtraCaption);
    UnlikeCheck_->setText(kFirstUnlikeCaption);
    LikeCheck_->setText(kFirstLikeCaption);
}

void JobOptionBoxes::ApplyJobType(const std::string& jobType) {
    for (const JobTypeOptions& options : kJobTypeOptions) {
        if (jobType != options.jobType) continue;
        ExtraCheck_->setVisible(options.extraShown);
        UnlikeCheck_->setVisible(options.unlikeShown);
        LikeCheck_->setVisible(options.likeShown);
        // A type that shows no box, such as COMPARE_DATA, stops here: its row has null captions,
        // and the ticks and captions stay as they were before the call.
        if (!options.extraShown && !options.unlikeShown && !options.likeShown) return;
        setChecks(options.checks);
        ExtraCheck_->setText(options.extraCaption);
        UnlikeCheck_->setText(options.unlikeCaption);
        // TRANSFER_DATA hides this box and has no caption for it, so the old text stays, though
        // its tick was cleared above.
        if (options.likeCaption) LikeCheck_->setText(options.likeCaption);
        return;
    }
}

JobOptionChecks JobOptionBoxes::checks() const {
    return {ExtraCheck_->isChecked(), UnlikeCheck_->isChecked(), LikeCheck_->isChecked()};
}

void JobOptionBoxes::setChecks(const JobOptionChecks& checks) {
    ExtraCheck_->setChecked(checks.extra);
    UnlikeCheck_->setChecked(checks.unlike);
    LikeCheck_->setChecked(checks.like);
}

void JobOptionBoxes::ChecksFromActionCode(const std::string& jobType, std::int32_t code) {
    // The current ticks go in as well, and an empty result leaves the boxes untouched. The
    // namespace prefix is needed because the bare name would find this member instead of the free
    // function.
    if (const auto stored = tarnwick::ChecksFromActionCode(jobType, code, checks())) setChecks(*stored);
}

std::int32_t JobOptionBoxes::ActionCodeFromChecks(const std::string& jobType) const {
    return tarnwick::ActionCodeFromChecks(jobType, checks());
}

}  // namespace tarnwick
