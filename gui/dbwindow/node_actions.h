#pragma once
// What a database window does with its popups and object groups: it builds the per-DBMS popup
// items and DB Info entries at load, carries out the item chosen for a tree node (catalogue
// functions, the Access database's own catalogue, the SELECT of a table, the definition of an
// object group), runs the object-group command with its chooser, keeps the results of a
// statement whose first column has a given name, and shows the data types of the alias.

#include "dbwindow/db_specific_info.h"
#include "dbwindow/popup_plan.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;

namespace ado {
class Recordset;
}

namespace tarnwick {

class FormSubMain;
class HourGlassOn2;

// The refusal of the Oracle procedure tools when the window's Oracle connection did not open.
inline constexpr const char* kNoOracleProvider = "Cannot find Microsoft OleDB provider for Oracle.";
class ProgramContext;
struct ProgramEntries;

class NodeActions {
public:
    NodeActions(FormSubMain& window, ProgramContext& context);
    ~NodeActions();
    NodeActions(const NodeActions&) = delete;
    NodeActions& operator=(const NodeActions&) = delete;

    // Once, at load: the popup items and the object groups of the window's DBMS.
    void BuildPopupMenus(const CatalogueFunctions& functions);

    void doNodeAction(std::int16_t& tag, std::string& action, const std::string& reference);
    void ExecuteKeepMatchingResults(const std::string& columnName, const std::string& statement,
                                    const std::string& title);
    void ShowDataTypes();
    // DB Info > the object-group entry of that index (0: Database Property).
    void mnuSpecInfoArray_Click(int index);
    std::string PropertyName(const std::string& title) const { return tarnwick::PropertyName(title, family_); }

    const SpecInfoGroups& groups() const { return groups_; }
    // The results kept by ExecuteKeepMatchingResults.
    const std::vector<std::shared_ptr<ado::Recordset>>& keptResults() const { return kept_; }

private:
    std::vector<std::string> readGroups(bool& complete);
    void connectEntries(const std::vector<QAction*>& entries);

    // --- routes of doNodeAction
    void runJetAction(const std::string& action, const std::string& reference, HourGlassOn2& busy);
    using ProcedureEntry = std::function<void(ProgramContext&, FormSubMain&, const std::string&)>;
    void runProcedureEntry(const char* entry, ProcedureEntry ProgramEntries::*member, const std::string& name);
    void runCatalogueFunction(const std::string& action, const OwnerAndName& object);
    void runSelectOrData(const std::string& action, const std::string& reference);
    void runGroup(std::int16_t tag, const std::string& action, const std::string& reference);
    void showCatalogueResult(const std::shared_ptr<ado::Recordset>& rows, const std::string& title);
    void showOverloadArguments(const OwnerAndName& procedure);
    void showPackagedSource(const std::string& object);

    // --- the object-group command
    void runSpecInfoEntry(const std::string& caption, HourGlassOn2& busy);
    bool chooseObjects(DbSpecInfo& group, HourGlassOn2& busy);
    void showGroupDefinition(DbSpecInfo& group, const std::vector<std::string>& names, const std::string& notFound);

    // --- the window's results, until the window's own result procedures take them over
    void showRecordset(std::shared_ptr<ado::Recordset> rows);
    void showText(const std::string& text);
    void makeSelectQuery(const std::string& reference);
    void runWindowQuery(const std::string& statement);
    void setPanel(const char* key, const std::string& text);
    // Inside a catch block: the error's description in a message box.
    void showError();
    // A read of a result that failed or found nothing: the window's result of the run before
    // goes, so that it does not stand under this one's message, and the text shows. A run that
    // ended (and found nothing) shows its time first.
    void showReadFailure(const std::string& text, const std::optional<std::string>& runTime = std::nullopt);

    FormSubMain& window_;
    ProgramContext& context_;
    DbmsFamily family_ = DbmsFamily::Other;
    SpecInfoGroups groups_;
    std::vector<QAction*> entries_;
    std::vector<std::shared_ptr<ado::Recordset>> kept_;
};

}  // namespace tarnwick
