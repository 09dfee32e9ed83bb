#pragma once
// The pictures of the windows' toolbars (ImageList1 and ImageList2 hold the same pictures
// under the same keys): the desktop's icon theme where it has the picture, else one of the
// style's standard pictures.

#include <QIcon>
#include <QString>

namespace tarnwick {

// The picture of the key ("addA", "exeQ", "refresh", ...); an empty icon for an unknown key.
QIcon ImageListPicture(const QString& key);

}  // namespace tarnwick
