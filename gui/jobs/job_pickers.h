#pragma once
// The two pickers of the user's saved jobs of every kind (Q_ALL_JOBS): DlgGetJobItem chooses
// one job and hands back its name and the table that holds it (Edit Job, Submit Job, the
// data-management editor's Load); DlgDeleteJob deletes jobs one after another. The caller
// makes one, calls Init, shows it modally only when Init gave True, and reads the results
// after it closes. Job names are listed in the order the view gives them and looked up
// without regard to case; a name that two jobs share makes Init fail.

#include "common/dialogs/picker_form.h"

#include "automation/collection.h"

#include <string>

class QComboBox;

namespace tarnwick {

struct JobTypeFilter;

class JobPicker : public PickerForm {
public:
    QComboBox& ObjectCmb() const { return *ObjectCmb_; }

protected:
    JobPicker(ProgramContext& context, QWidget* parent, const QString& formName);

    // Lists the user's jobs that the filter keeps; False, after a message, when there is none
    // or the list cannot be read.
    bool listJobs(const std::string& uid, const JobTypeFilter& filter, const std::string& caption,
                  const std::string& suffix);
    // The TBL of a listed job; raises for a name that is not listed.
    std::string tableOf(const std::string& jobName) const;
    void forget(const std::string& jobName);

    std::string uid_;

private:
    QComboBox* ObjectCmb_;
    automation::Collection jobTables_;  // TBL under JOB_NAME
};

class DlgGetJobItem : public JobPicker {
public:
    DlgGetJobItem(ProgramContext& context, QWidget* parent);

    // Without a filter: "Edit Job", every job; with one: "Load Job", the jobs whose type it keeps.
    bool Init(const std::string& uid, const JobTypeFilter& filter);

    bool ok = false;
    std::string SelectedItem;   // the name as typed or picked, blanks trimmed
    std::string SelectedTable;  // the job's table; "" when nothing was chosen

    void accept() override;
    void reject() override;
};

class DlgDeleteJob : public JobPicker {
public:
    DlgDeleteJob(ProgramContext& context, QWidget* parent);

    bool Init(const std::string& uid);

private:
    void deleteChosen();
};

}  // namespace tarnwick
