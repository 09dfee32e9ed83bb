#pragma once
// The main window's menus and toolbar, a part of the window: the menu tree (main_menus.h) and
// the toolbar (main_toolbar.h) built, the menu states of the alias list, and the commands of
// the items and buttons that no other part of the window holds: the later parts' entries, the
// copy formats, the ODBC administrator, the program folder in the status bar, Create Table,
// Add User, Auto Run and Exit. The Edit and Help items and the clipboard buttons that the
// database windows share are connected by shared_menus.h. A command's failure that it does
// not show itself is shown, and the window stays as it was.

#include <QObject>

#include <string>

class QToolBar;

namespace tarnwick {

class FormMain;
class ProgramContext;

class MainCommands : public QObject {
public:
    // Builds the window's menus and toolbar and connects their commands; a child of form.
    explicit MainCommands(FormMain& form);

    QToolBar& Toolbar1() const { return toolbar_; }

    // The menu states of the alias list (ApplyMenuState).
    void SetMenuState(const std::string& state);
    // Copy: the SELECT of the chosen table while the table list has the focus, else the active
    // control's content.
    void doCopy();
    // The Create Table dialog with the program's column editor.
    void doCreateTable();

private:
    void connectCommands();
    void chooseCopyFormat(const std::string& format);
    void switchAppPath();
    void disableCrystalItems();

    FormMain& form_;
    ProgramContext& context_;
    QToolBar& toolbar_;
    bool appPathShown_ = false;
};

}  // namespace tarnwick
