#pragma once
// The outside programs that the main window's Help and Management menus start: the two help
// pages in the user's browser, and the user's odbc.ini in the user's text editor, which is what
// stands for an ODBC administrator here (unixODBC has none on this system).

#include <memory>
#include <string>

namespace ui {
class UserInterface;
}

namespace tarnwick {

class WatchedPrograms;

inline constexpr const char* kGeneralHelpPage = "GHelpIndex.html";
inline constexpr const char* kQuickStartPage = "QStartIndex.html";

// The help page's file in the program folder's "zelk_help" folder, written there first when it
// is missing; errors (an unwritable folder) reach the caller.
std::string InstallHelpPage(const std::string& programDir, const std::string& page);
// The help page in the browser; errors reach the caller, and a browser that finds no program
// for the page tells the user.
void ShowHelpPage(WatchedPrograms& programs, const std::shared_ptr<ui::UserInterface>& userInterface,
                  const std::string& programDir, const std::string& page);

// The user's odbc.ini in the text editor ($VISUAL, $EDITOR, else xdg-open), made empty (for the
// user alone) when missing; errors reach the caller, and xdg-open that finds no editor tells the
// user.
void OpenOdbcAdministrator(WatchedPrograms& programs, const std::shared_ptr<ui::UserInterface>& userInterface);

}  // namespace tarnwick
