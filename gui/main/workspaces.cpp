// The main window's workspace procedures that the start-up calls. The alias commands that
// open a workspace's aliases with their database windows are not part of this window yet:
// until they are, the workspace named at log-on is left unread and a new program folder gets
// no example workspace.

#include "main/form_main.h"

namespace tarnwick {

void FormMain::doLoadWorkspace(std::string& /*fileName*/) {}

void FormMain::PrepareExampleWorkspace() {}

}  // namespace tarnwick
