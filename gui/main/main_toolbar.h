#pragma once
// The main window's toolbar "Toolbar1": 30 buttons, each a QAction named after its key (also
// its "Key" property), with its tool tip and the image of its "Image" key from the image list;
// the five separators "sep1" to "sep5" have neither. The buttons are enabled in every menu
// state.

class QToolBar;
class QWidget;

namespace tarnwick {

// The dynamic properties of a toolbar button: its key and its image key.
inline constexpr const char* kButtonKeyProperty = "Key";
inline constexpr const char* kButtonImageProperty = "Image";

QToolBar& BuildMainToolbar(QWidget& form);

}  // namespace tarnwick
