/*
 * Fetches the result dialogs from the context and raises an error when there are none, so callers
 * get a usable reference.
 */
#include "common/dialogs/result_dialogs.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

namespace tarnwick {

ResultDialogs& resultDialogsOf(const ProgramContext& context) {
    ResultDialogs* dialogs = context.resultDialogs();
    if (!dialogs) RaiseProgramError(3, "The result dialogs of the program are not set.");
    return *dialogs;
}

}  // namespace tarnwick
