#pragma once
// The database-object pane's behaviour, a part of the main window: the alias's tables, the
// columns and key of one table, the indexes of one table and the alias's connection data, and
// the SELECT statements built from a chosen table. Every handler shows its own failures. The
// chosen table and the index kinds are kept in the window's public fields ChosenTable and
// IndexPropertyCol, where the program's other windows read them.

#include "automation/collection.h"

#include <QObject>

#include <optional>
#include <string>

class QWidget;

namespace tarnwick {

class FormMain;
class ProgramContext;

class ObjectPaneCommands : public QObject {
public:
    // The commands of the pane's controls, found by name in pane; a child of form.
    ObjectPaneCommands(FormMain& form, QWidget& pane);

    // The SELECT that names every column of the table ("[alias].table"). With longColumns, long
    // columns are left out and named there, except long texts of a Jet channel type. Errors
    // reach the caller.
    std::string MakeSelectQuery(const std::string& table, const std::string& channelType,
                                automation::Collection* longColumns);
    // The SELECT of the table into txtQuery; for "", that of ChosenTable onto the clipboard.
    void doSelectQuery(const std::string& table);
    static bool IsInList(const std::string& name, const automation::Collection& names, bool respectCase);

    // The handlers of the pane's controls; the alias box's also refills the pane for others.
    void DBO_AliasCombo_Click();
    void DBO_SSTab1_Click();
    void DBO_TableList_Click();
    void DBO_TableList_DblClick();
    void DBO_TableCombo_Click();
    void DBO_IndexTableCombo_Click();
    void DBO_IndexCombo_Click();
    void CmdMakeQuery_Click();

private:
    void connectControls();
    template <typename Control>
    Control& paneControl(const char* name) const;
    std::string chosenAliasName() const;
    std::string quotedTableName(const std::string& table);
    const std::string& paneQuoteChar();

    FormMain& form_;
    ProgramContext& context_;
    QWidget& pane_;
    // Facts of the alias the pane shows: its DBMS read when it is chosen; its identifier quote,
    // which opens its native connection, when a name is first quoted.
    std::optional<std::string> paneQuoteChar_;
    std::string paneDbms_;
};

}  // namespace tarnwick
