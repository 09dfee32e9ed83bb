#pragma once
// The database-object pane's controls: the proportional container "DBO_Stretch" with the alias
// box above a tab control of four pages (tables; columns of a table; indexes of a table; the
// alias's connection data). The start-up lays them out with the pane's layout lines; the
// pane's commands act on them by name.

#include "ui/user_interface.h"

#include <string>
#include <vector>

class QWidget;

namespace tarnwick {

class Stretchable;

// The pane as a new child of parent; userInterface shows the failures of its layout.
Stretchable& BuildObjectPane(ui::UserInterface& userInterface, QWidget& parent);

// The layout lines of the pane and the base size (twips) they were written for.
const std::vector<std::string>& ObjectPaneLayoutLines();
inline constexpr int kObjectPaneBaseWidth = 3135;
inline constexpr int kObjectPaneBaseHeight = 4935;

}  // namespace tarnwick
