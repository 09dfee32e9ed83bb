// The entry points of the program's later parts (job editors and tasks, the copy-database
// wizard, the blob tools, the database windows), filled here as each part joins the program.
// The commands of an empty entry stay disabled.

#include "app/program.h"

namespace tarnwick {

ProgramEntries LaterParts() { return {}; }

}  // namespace tarnwick
