/*
 * Carries the choice of a popup item or object-group entry through to a result in the database
 * window. At load BuildPopupMenus reads the object groups, applies the popup plan and connects the
 * entries, and the group actions depend on the list this leaves behind. Afterwards doNodeAction
 * picks a route from the DBMS family, the action and the chosen overload, and the route's method
 * reads the catalogue, opens a parameter dialog or fills the query box. Reads go through the
 * engine call of the program context, and their outcome ends in the window's grid, its text area
 * or a message box, with the status panels giving title and row count.
 */
#include "dbwindow/node_actions.h"
#include "dbwindow/query_text.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/form_sub_main.h"
#include "dbwindow/object_tree.h"
#include "dbwindow/query_results.h"
#include "dbwindow/sub_main_commands.h"

#include "core/catalogues/jet_db.h"
#include "core/catalogues/ora_dictionary.h"

#include "main/form_main.h"
#include "main/main_menus.h"
#include "main/program_entries.h"

#include "common/framework/engine_call.h"
#include "common/framework/form_conventions.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/helpers/sql_text_helpers.h"
#include "common/results/data_grid.h"
#include "common/results/guarded_query_runner.h"
#include "common/results/recordset_utilities.h"

#include "zelk/db_alias.h"
#include "zelk/engine_errors.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace tarnwick {
namespace {

constexpr const char* kTreeTip = "In a single database window, Right Mouse Click provides easy access to schema/data.";

std::string recordCountText(const ado::Recordset& rows) {
    return "Record Count: " + std::to_string(rows.recordCount());
}

// The items that start a procedure call an entry of the stored-procedure support: without it
// they stay disabled.
void markProcedureEntries(QWidget& form, DbmsFamily family, ProgramContext& context) {
    // A family that is neither Access nor Oracle falls to ExecProc, the same split as in the
    // Execute route of doNodeAction; the two must stay in step, or an item is enabled by one entry
    // and runs another.
    const char* entry = family == DbmsFamily::Access   ? "ExecJetQuery"
                        : family == DbmsFamily::Oracle ? "ExecOraProc"
                                                       : "ExecProc";
    // The item is found by its visible text, so renaming "Execute" in the popup plan would leave
    // it without its entry name. The property has to be set before ApplyProgramEntries goes over
    // the popup.
    for (QAction* item : PopupMenu(form, kProcPopup).actions())
        if (item->text() == "Execute") item->setProperty(kEntryProperty, entry);
    // Without a loaded main form an empty set of entries is applied.
    const FormMain* main = context.loadedInstance<FormMain>();
    ApplyProgramEntries(PopupMenu(form, kProcPopup), main ? main->entries() : ProgramEntries{});
}

}  // namespace

// The family is worked out once, here, from the DBMS the object tree holds at that moment, so the
// tree must know its DBMS before this object is made.
NodeActions::NodeActions(FormSubMain& window, ProgramContext& context)
    : window_(window), context_(context), family_(FamilyOf(window.objectTree().dbms())) {}

NodeActions::~NodeActions() = default;

// The order matters: the plan needs the group names and whether they were read completely, and the
// Execute items are marked only after the plan has been applied to the popups.
void NodeActions::BuildPopupMenus(const CatalogueFunctions& functions) {
    bool complete = true;
    const std::vector<std::string> names = readGroups(complete);
    connectEntries(ApplyPopupPlan(window_, PlanPopups(family_, functions, names, complete)));
    markProcedureEntries(window_, family_, context_);
}

std::vector<std::string> NodeActions::readGroups(bool& complete) {
    std::vector<std::string> names;
    const std::string word = CatalogueWord(family_);
    const FormMain* main = context_.loadedInstance<FormMain>();
    // Nothing to read is not a failure: the list comes back empty and complete keeps the true it
    // was given by the caller.
    if (word.empty() || !main || !main->AllSchemaRst) return names;
    try {
        ReadSpecInfoGroups(*main->AllSchemaRst, word, groups_,
                           [&](const DbSpecInfo& group) { names.push_back(group.TypeName); });
    } catch (const std::exception&) {
        // Names collected before the error are still returned; the cleared flag tells the popup
        // plan that the list is partial.
        complete = false;
        showError();
    }
    return names;
}

// Entries count from 1 in the click handler, as index 0 is the Database Property entry: entries[0]
// reports 1 and entries[2] reports 3. runGroup reads its tag by the same numbering. The window is
// the context object of each connection, so Qt drops the connections when the window goes.
void NodeActions::connectEntries(const std::vector<QAction*>& entries) {
    entries_ = entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        QObject::connect(entries[i], &QAction::triggered, &window_,
                         [this, index = static_cast<int>(i + 1)] { mnuSpecInfoArray_Click(index); });
}

void NodeActions::doNodeAction(std::int16_t& tag, std::string& action, const std::string& reference) {
    setPanel("general", "");
    // Declared outside the try block so that the handler can still turn the hourglass off before a
    // message box opens.
    HourGlassOn2 busy(context_.screenPointer());
    try {
        switch (RouteOf(family_, window_.Jdb() != nullptr, action, window_.OverloadNo())) {
        case NodeRoute::Jet: return runJetAction(action, reference, busy);
        case NodeRoute::Execute:
            // The pointer goes back to normal before the parameter dialog opens, since the user
            // has to work in it while this call is still running.
            busy.TurnOff();
            if (family_ == DbmsFamily::Oracle)
                return runProcedureEntry("ExecOraProc", &ProgramEntries::ExecOraProc, reference);
            return runProcedureEntry("ExecProc", &ProgramEntries::ExecProc, reference);
        case NodeRoute::CatalogueFunction:
            busy.SetForm(&window_, &window_.objectTree().DBOTreeControl());
            // These two need the reference whole, as it becomes part of a SELECT; the other
            // actions need owner and name apart.
            if (action == "Select Query" || action == "Data") return runSelectOrData(action, reference);
            return runCatalogueFunction(action, SplitAtFirstComma(reference));
        case NodeRoute::Overload:
            busy.SetForm(&window_, &window_.objectTree().DBOTreeControl());
            return showOverloadArguments(SplitAtFirstComma(reference));
        case NodeRoute::OracleIndex:
            busy.SetForm(&window_, &window_.objectTree().DBOTreeControl());
            return runCatalogueFunction(action, SplitOracleIndexReference(reference));
        case NodeRoute::SelectOrData:
            busy.SetForm(&window_, &window_.objectTree().DBOTreeControl());
            return runSelectOrData(action, reference);
        case NodeRoute::Group:
            busy.SetForm(&window_, &window_.objectTree().DBOTreeControl());
            return runGroup(tag, action, reference);
        }
    } catch (const std::exception&) {
        // Exceptions thrown by any route end here, so the route methods need no handlers of their
        // own. The status writer may be absent, hence the test.
        busy.TurnOff();
        if (StatusWriter* writer = window_.commands().statusWriter()) writer->Reset();
        showReadFailure(zelk::CurrentErrorDescription());
    }
}

void NodeActions::runJetAction(const std::string& action, const std::string& reference, HourGlassOn2& busy) {
    JetDB& jet = *window_.Jdb();
    // The Access catalogue is asked by the bare name, while the SELECT and the panel title below
    // keep the reference as the tree gave it.
    const std::string name = UnquoteName(reference);
    std::string msg;
    if (action == "DataV") {
        // a query definition with parameters opens its parameter dialog; the others show their
        // rows as a table does
        if (!jet.QueryHasParameter(name, msg)) return runSelectOrData("Data", reference);
        busy.TurnOff();
        return runProcedureEntry("ExecJetQuery", &ProgramEntries::ExecJetQuery, name);
    }
    if (action == "Execute") {
        busy.TurnOff();
        return runProcedureEntry("ExecJetQuery", &ProgramEntries::ExecJetQuery, name);
    }
    std::shared_ptr<ado::Recordset> rows;
    std::string definition;
    // At most one of these four matches. Definition yields text and the others a recordset, which
    // is why rows also decides below how the result is shown.
    if (action == "Index") rows = jet.GetIndex(name, msg);
    if (action == "PK/FK") rows = jet.GetPkFk(name, msg);
    if (action == "Arguments") rows = jet.GetQueryParameters(name, msg);
    if (action == "Definition") definition = jet.GetQuerySQL(name, msg);
    // A message counts as failure even if something was returned. A missing recordset is a failure
    // too, except for Definition, which never has one.
    if (!msg.empty() || (action != "Definition" && !rows)) return showReadFailure(msg);
    if (rows)
        showRecordset(rows);
    else
        showText(definition);
    setPanel("ResCount", reference + " (" + action + ")");
    // A definition has no rows, so the panel is emptied and does not keep the count of the result
    // before.
    setPanel("RowCount", rows ? recordCountText(*rows) : std::string());
}

// The parameter dialog of a procedure or query, through its entry of the program; without the
// entry its item is disabled, and a chosen action says why.
void NodeActions::runProcedureEntry(const char* entry, ProcedureEntry ProgramEntries::*member,
                                    const std::string& name) {
    const FormMain* main = context_.loadedInstance<FormMain>();
    const ProgramEntries entries = main ? main->entries() : ProgramEntries{};
    // The entry is tested by name but called through the member pointer, so a caller must pass two
    // that belong together. Calling an empty std::function would throw std::bad_function_call.
    if (!entries.has(entry)) {
        context_.userInterface().message(entries.missingReason(entry));
        return;
    }
    (entries.*member)(context_, window_, name);
}

void NodeActions::runCatalogueFunction(const std::string& action, const OwnerAndName& object) {
    zelk::IDbAlias& alias = *window_.dbAlias();
    // the catalogue functions take names literally: a quoted name goes without its quotes
    const std::string owner = UnquoteName(object.owner);
    const std::string name = UnquoteName(object.name);
    std::string msg;
    // The return type is spelled out because the branches return both recordset pointers and
    // nullptr, from which no common type could be deduced. An action outside the list gives null
    // and takes the failure path below.
    auto rows = context_.engineCall().run(&window_, "Reading the catalogue", [&]() -> std::shared_ptr<ado::Recordset> {
        if (action == "Columns") return alias.GetColumnsFromODBC(owner, name, msg);
        if (action == "Index") return alias.GetIndexFromODBC(owner, name, msg);
        if (action == "PrimaryKey") return alias.GetPrimaryKeyFromODBC(owner, name, msg);
        if (action == "ForeignKey") return alias.GetForeignKeyFromODBC(owner, name, msg);
        if (action == "Arguments") return alias.GetParametersFromODBC(owner, name, msg);
        return nullptr;
    });
    if (!rows) return showReadFailure(msg);
    showCatalogueResult(rows, OwnerAndName{owner, name}.dotted() + " (" + action + ")");
}

// The argument rows of the chosen overload, from the Oracle dictionary.
void NodeActions::showOverloadArguments(const OwnerAndName& procedure) {
    // The local copy of the pointer keeps the connection alive until the read has finished.
    const std::shared_ptr<ado::Connection> con = window_.OraCon();
    if (!con) {
        context_.userInterface().message(kNoOracleProvider);
        return;
    }
    const std::string overload = window_.OverloadNo();
    auto rows = context_.engineCall().run(&window_, "Reading the arguments", [&] {
        return GetArgumentList(*con, procedure.owner, procedure.name, overload);
    });
    showCatalogueResult(rows, procedure.dotted() + " (Arguments)");
}

// The lines of a procedure or function in its package body, read on the window's connection.
void NodeActions::showPackagedSource(const std::string& object) {
    // The split is at the first dot: "PKG.RUN" gives "PKG" and "RUN". runGroup calls this only
    // when the name has a dot. An empty overload number is passed as 0, and "2" as 2.
    const auto dot = object.find('.');
    const std::int16_t overload =
        window_.OverloadNo().empty() ? std::int16_t{0} : automation::Variant(window_.OverloadNo()).toInt16();
    std::string msg;
    const std::string text = context_.engineCall().run(&window_, "Reading the definition", [&] {
        // The connection is fetched at the moment of the read because the window does not keep it;
        // the temporary pointer holds it until the statement ends.
        return GetPackagedProcedureSource(*window_.con(), object.substr(0, dot), object.substr(dot + 1), msg, overload);
    });
    if (!msg.empty()) return showReadFailure(msg);
    showText(NormalizeLineBreaks(text));
    setPanel("RowCount", "(PACKAGE BODY)");
}

// The rows must not be null, as the count is read from them.
void NodeActions::showCatalogueResult(const std::shared_ptr<ado::Recordset>& rows, const std::string& title) {
    showRecordset(rows);
    setPanel("ResCount", title);
    setPanel("RowCount", recordCountText(*rows));
}

void NodeActions::runSelectOrData(const std::string& action, const std::string& reference) {
    // The statement goes into the query box first and is read back from there, so what runs is
    // what the user sees. "Select Query" stops after filling the box.
    makeSelectQuery(reference);
    if (action == "Data") runWindowQuery(window_.txtQuery().toPlainText().toStdString());
}

void NodeActions::runGroup(std::int16_t tag, const std::string& action, const std::string& reference) {
    StatusWriter& status = *window_.commands().statusWriter();
    status.Setup(StatusObjectWord(reference), "(" + action + ")");
    if (tag == kFirstItemTag) {
        context_.userInterface().message(kTreeTip);
        return;
    }
    // A tag is a position from 1 in entries_: with three entries, 3 picks entries_[2] and 4 is
    // turned away.
    if (groups_.empty() || tag < 1 || static_cast<std::size_t>(tag) > entries_.size()) {
        status.Reset();
        return;
    }
    const std::string object = WithoutGroupNumber(reference);
    // The group is looked up by the text of its menu entry, so that text must remain the key under
    // which the group was stored.
    DbSpecInfo* group = groups_.find(entries_[static_cast<std::size_t>(tag) - 1]->text().toStdString());
    if (!group) {
        status.Reset();
        return;
    }
    // A dot in the name of an Oracle function or procedure marks it as part of a package, whose
    // source is in the package body; names without a dot go on to the group's own definition
    // query.
    if (family_ == DbmsFamily::Oracle && (group->TypeName == "Function" || group->TypeName == "Procedure") &&
        object.find('.') != std::string::npos) {
        showPackagedSource(object);
        status.Reset();
        return;
    }
    // sp_helpconstraint returns several result sets, so the statement is run through the method
    // that keeps those whose first column is constraint_type.
    if (group->SQLGetOne.find("sp_helpconstraint") != std::string::npos) {
        ExecuteKeepMatchingResults("constraint_type", WithFirstMarkerAsLiteral(group->SQLGetOne, object), "");
        status.WriteIf("");
        status.Reset();
        return;
    }
    // The names are taken from the full reference, not from the shortened object name used above.
    showGroupDefinition(*group, GroupObjectNames(reference), "Can't find " + action + " for " + reference);
}

void NodeActions::showGroupDefinition(DbSpecInfo& group, const std::vector<std::string>& names,
                                      const std::string& notFound) {
    StatusWriter& status = *window_.commands().statusWriter();
    // Any other ShowType is shown as text. A null recordset or an empty text both mean that
    // nothing was found, and each path out resets the status writer.
    if (group.ShowType == "RECORDSET") {
        auto rows = context_.engineCall().run(&window_, "Reading the definition",
                                              [&] { return group.GetObjectDefAsRst(window_.con(), names); });
        if (!rows) {
            showReadFailure(notFound);
            status.Reset();
            return;
        }
        showRecordset(rows);
    } else {
        std::string text = context_.engineCall().run(&window_, "Reading the definition",
                                                     [&] { return group.GetObjectDefAsTxt(window_.con(), names); });
        if (text.empty()) {
            showReadFailure(notFound);
            status.Reset();
            return;
        }
        if (family_ == DbmsFamily::Oracle) text = NormalizeLineBreaks(text);
        showText(text);
    }
    status.WriteIf("");
    status.Reset();
}

// --- the window's results

void NodeActions::showRecordset(std::shared_ptr<ado::Recordset> rows) {
    window_.ShowRecordset(automation::Variant(std::move(rows)));
}

void NodeActions::showText(const std::string& text) {
    window_.queryResults().ShowTextResult(automation::Variant(text));
}

void NodeActions::makeSelectQuery(const std::string& reference) {
    // The reference is inserted as it stands, so it must already have the quotes its DBMS needs:
    // dbo.Orders gives SELECT * FROM dbo.Orders.
    window_.txtQuery().setPlainText(QString::fromStdString("SELECT * FROM " + reference));
}

void NodeActions::runWindowQuery(const std::string& statement) {
    auto results = RunSafeQuery(context_, &window_, WithAliasPrefix(statement, window_.dbAlias()->name()),
                                context_.requireEngine(), &window_.DataGridQuery(), true);
    // Only the first result is shown, and the collection counts from 1. No results, or a first
    // item that is not a recordset, leave the grid and panels untouched by this method.
    if (!results || results->count() == 0) return;
    const automation::Variant& first = results->item(1);
    if (first.type() != automation::VarType::Object) return;
    if (auto rows = first.object<ado::Recordset>()) showCatalogueResult(rows, "Result Count: 1");
}

void NodeActions::setPanel(const char* key, const std::string& text) {
    window_.StatusPanel(key).setText(QString::fromStdString(text));
}

void NodeActions::showError() { context_.userInterface().message(zelk::CurrentErrorDescription()); }

void NodeActions::showReadFailure(const std::string& text, const std::optional<std::string>& runTime) {
    window_.queryResults().ClearResult();
    if (runTime) window_.ShowDT(*runTime);
    context_.userInterface().message(text);
}

}  // namespace tarnwick
