#pragma once
// The main window's toolbar "Toolbar1": 30 buttons, each a QAction named after its key (also
// its "Key" property), with its tool tip and the image of its "Image" key from the image list;
// the five separators "sep1" to "sep5" have neither. The buttons are enabled in every menu
// state.

#include "main/command_rows.h"

class QToolBar;
class QWidget;

namespace tarnwick {

QToolBar& BuildMainToolbar(QWidget& form);

}  // namespace tarnwick
