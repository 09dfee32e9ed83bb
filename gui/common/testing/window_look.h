#pragma once
// Looking at a window as the user sees it: at the size it opens with and at the smallest size it
// lets itself be made, each grabbed to a picture in the build folder (window-pictures/), with
// every text the window shows checked to stand whole: a label, a button, a check box or option
// button, a frame's title, a column header, a tab and a read-only box must be as wide (and as
// high) as their text needs, no other control may lie over that text, and the window must be
// wide enough for its caption in the title bar.

#include <QWidget>

#include <string>
#include <vector>

namespace tarnwick::testing {

// The folder the pictures go to, made when it is missing.
std::string WindowPicturesFolder();

// The texts of the window that do not show whole at its present size, each named by the path of
// its control ("Frame3/Label2: needs 96 of 80 pixels"); none: empty.
std::vector<std::string> CutTexts(const QWidget& window);

// Shows the window (when it is not shown yet), grabs it at its present size to "<picture>.png"
// and, when it can be made smaller, at its smallest size to "<picture>-smallest.png", then gives
// it its size back. The cut texts of both sizes, the smallest size's marked "smallest: ".
std::vector<std::string> LookAtWindow(QWidget& window, const std::string& picture);

}  // namespace tarnwick::testing
