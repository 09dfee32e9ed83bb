#pragma once
// The main window's workspace, a part of the window: the aliases listed in the object pane's
// alias box, each database alias with its database window, and the commands that change them:
// Add Alias and Remove Alias, New, Load and Save WkSpace, and the example workspace that the
// start-up puts into a new program folder. Each command shows its own failures.

#include "main/alias_windows.h"

#include <QObject>

#include <memory>
#include <string>

class QComboBox;

namespace zelk {
class IDbAlias;
}

namespace tarnwick {

class DlgAddAlias;
class FormMain;
class ProgramContext;

class WorkspaceCommands : public QObject {
public:
    // Connects the Management items and the toolbar buttons of the alias list; a child of form,
    // whose object pane is built.
    explicit WorkspaceCommands(FormMain& form);

    void doAddAlias();
    void doRemoveAlias();
    void doNewWorkspace();
    // An empty fileName asks for the file.
    void doLoadWorkspace(std::string& fileName);
    void doSaveWorkspace();
    // The example workspace of a new program folder.
    void PrepareExampleWorkspace();

    // Whether the alias's connection opens; it stays open in the alias.
    bool TestAliasConnection(const std::shared_ptr<zelk::IDbAlias>& alias);
    // The alias's database window; none when it has none.
    DatabaseWindow* FindAliasWindow(const std::string& aliasName) const;
    AliasWindowList& AliasWindows() { return aliasWindows_; }
    QComboBox& DBO_AliasCombo() const { return aliasCombo_; }

private:
    enum class AddAliasOutcome { Done, Refused };

    void connectCommands();
    // One showing of the Define DbAlias dialog and the alias it defines added: Refused, after
    // the reason's message, when the engine refused the alias or its connection did not open.
    AddAliasOutcome addAliasOfDialog(DlgAddAlias& dialog);
    // traced: the Add Alias trace lines around the making of the window.
    void openAliasWindow(const std::shared_ptr<zelk::IDbAlias>& alias, bool traced = false);
    void removeAllAliases();
    void closeAliasWindow(const std::string& aliasName);
    void removeListedAlias(const std::string& aliasName);
    // The click handler of DBO_AliasCombo: the object pane follows the entry shown.
    void refreshObjectPane();
    // After a workspace loads: the alias chosen last time when it is listed with a database
    // window, else the first such alias, with its tables in the object pane.
    void chooseStartAlias();

    FormMain& form_;
    ProgramContext& context_;
    QComboBox& aliasCombo_;
    AliasWindowList aliasWindows_;
};

}  // namespace tarnwick
