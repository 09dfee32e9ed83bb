#pragma once
// The entry points through which the main window's menus and toolbar, and the Create Table
// dialog, reach the job windows; the program fills its entry table with them.

#include <cstdint>
#include <string>

namespace tarnwick {

class ProgramContext;
struct ProgramEntries;

void FillJobEntries(ProgramEntries& entries);

// A new data-management job editor, loaded and initialised, shown modeless over the frame;
// a failure is shown and the window unloaded.
void OpenDataTransJob(ProgramContext& context, const std::string& jobName, const std::string& jobType);
// A new editor for the job-type word at that index of the job-type names.
void DoDataService(ProgramContext& context, std::int16_t index);
// A new validation job editor, loaded and initialised, shown modeless over the frame; a failure
// is shown and the window unloaded.
void OpenValidationJob(ProgramContext& context, const std::string& jobName);
// A new batch job editor on the job (a new job for ""), shown modeless over the frame; nothing
// opens for a user without a registration; a failure is shown and the window unloaded.
void OpenBatchJob(ProgramContext& context, const std::string& jobName);
// The one key-check window of its kind shown, loaded on first use; a failure is shown.
void ShowCheckKey(ProgramContext& context);
void ShowCheckMapping(ProgramContext& context);

}  // namespace tarnwick
