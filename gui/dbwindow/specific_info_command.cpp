// The DB Info commands of the object groups, the statement whose results are kept by the name
// of their first column, and the data types of the alias.

#include "dbwindow/node_actions.h"
#include "dbwindow/query_text.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/dlg_ora_bad_object.h"
#include "dbwindow/dlg_specific_info.h"
#include "dbwindow/form_sub_main.h"
#include "dbwindow/object_tree.h"
#include "dbwindow/sub_main_commands.h"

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
#include "zelk/tarnwick.h"

#include "ui/user_interface.h"

#include "ado/recordset.h"
#include "automation/collection.h"
#include "automation/vb_text.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>

namespace tarnwick {
namespace {

constexpr const char* kPackageBodyQuestion = "It is time consuming to retrieve packabe body. Do you want to continue?";

// Keeps the open recordsets whose first column has the wanted name, compared without regard to
// case, in the order of the results. An open recordset that does not match is closed here, so the
// caller must not use the collection's other recordsets afterwards.
std::vector<std::shared_ptr<ado::Recordset>> recordsetsNamed(const automation::Collection& results,
                                                             const std::string& columnName) {
    std::vector<std::shared_ptr<ado::Recordset>> kept;
    const std::string wanted = automation::LCase(columnName);
    for (const auto& entry : results) {
        if (entry.type() != automation::VarType::Object) continue;
        auto rows = entry.object<ado::Recordset>();
        // A statement that returns no rows leaves a closed recordset in ADO, and asking that one
        // for its fields would fail.
        if (!rows || rows->state() != ado::adStateOpen) continue;
        if (rows->fields().count() > 0 && automation::LCase(rows->fields()[0].name()) == wanted)
            kept.push_back(rows);
        else
            rows->close();
    }
    return kept;
}

}  // namespace

// Runs the statement, or the trimmed text of the query box when it is empty, and shows the first
// result whose first column is columnName. Further matches stay in kept_ for the "next_res"
// button. The title is used only when exactly one result matches; with more, the panel shows the
// position instead, such as "Result Count: 1 of 3".
void NodeActions::ExecuteKeepMatchingResults(const std::string& columnName, const std::string& statement,
                                             const std::string& title) {
    try {
        QAction* switchButton = window_.Toolbar1().findChild<QAction*>("switch");
        if (switchButton) switchButton->setEnabled(false);
        std::string text =
            statement.empty() ? automation::Trim(window_.txtQuery().toPlainText().toStdString()) : statement;
        // Emptied before the query runs, so that a failed or unmatched run does not leave the
        // results of the previous one to step through.
        kept_.clear();
        auto results = RunSafeQuery(context_, &window_, WithAliasPrefix(text, window_.dbAlias()->name()),
                                    context_.requireEngine(), &window_.DataGridQuery(), true);
        const std::string time = context_.queryTimeText();
        window_.ShowDT(time);
        StatusWriter& status = *window_.commands().statusWriter();
        if (!results) {
            showReadFailure("No result obtained", time);
            status.Reset();
            return;
        }
        // The collection counts from 1. A single entry holding an empty object means there is
        // nothing to show, and the method leaves without a message.
        if (results->count() == 1 && results->item(1).type() == automation::VarType::Object &&
            !results->item(1).toObject()) {
            status.Reset();
            return;
        }
        kept_ = recordsetsNamed(*results, columnName);
        if (kept_.empty()) {
            showReadFailure(NoMatchingResultMessage(columnName), time);
            status.Reset();
            return;
        }
        showRecordset(kept_.front());
        setPanel("general", "");
        QAction* next = window_.Toolbar1().findChild<QAction*>("next_res");
        // Stepping needs a second result, so the button is enabled from two matches on.
        if (next) next->setEnabled(kept_.size() > 1);
        // With one match there is nothing to step to, so the list is emptied once the recordset
        // has been shown.
        if (kept_.size() == 1) {
            setPanel("ResCount", title.empty() ? "Result Count: 1" : title);
            kept_.clear();
        } else {
            setPanel("ResCount", "Result Count: 1 of " + std::to_string(kept_.size()));
        }
    } catch (const std::exception&) {
        showReadFailure(zelk::CurrentErrorDescription());
    }
}

// Shows a copy of the alias's data types, not the alias's own rowset, so that moving through the
// grid's recordset does not disturb other readers. The copy is made inside the engine call,
// together with the read.
void NodeActions::ShowDataTypes() {
    try {
        zelk::IDbAlias& alias = *window_.dbAlias();
        auto display = context_.engineCall().run(&window_, "Reading the data types", [&] {
            auto types = alias.getDataTypes();
            auto copy = CopyRecordset(*types, "");
            types->moveFirst();  // the alias hands the same rowset to every later reader
            return copy;
        });
        // In ADO, moving to the first row of an empty recordset is an error.
        if (display->recordCount() > 0) display->moveFirst();
        showRecordset(display);
        setPanel("general", "");
        setPanel("ResCount", "data types");
        setPanel("RowCount", "Record Count: " + std::to_string(display->recordCount()));
        if (QAction* button = window_.Toolbar1().findChild<QAction*>("switch")) button->setEnabled(false);
        if (QAction* item = window_.findChild<QAction*>("mnuSwitch")) item->setEnabled(false);
        window_.txtQuery().clear();
        window_.txtQResult().hide();
    } catch (const std::exception&) {
        showReadFailure(zelk::CurrentErrorDescription());
    }
}

// Index 0 is "Database Property"; the entries made from the plan start at 1, so index 3 runs
// entries_[2]. Indexes outside the entries, or a click before the groups exist, do nothing.
void NodeActions::mnuSpecInfoArray_Click(int index) {
    if (index == 0) {
        window_.commands().ShowDbProperties();
        return;
    }
    if (groups_.empty() || index < 1 || static_cast<std::size_t>(index) > entries_.size()) return;
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(&window_, &window_.objectTree().DBOTreeControl());
    try {
        runSpecInfoEntry(entries_[static_cast<std::size_t>(index) - 1]->text().toStdString(), busy);
    } catch (const std::exception&) {
        // The busy pointer goes off before the message appears, so the user does not answer it
        // under an hourglass.
        busy.TurnOff();
        showReadFailure(zelk::CurrentErrorDescription());
        window_.commands().statusWriter()->Reset();
    }
    // Reached after success, failure and each early return of runSpecInfoEntry. The chooser was
    // given a pointer to a group of this window, so that pointer is cleared before the dialog is
    // unloaded.
    if (DlgSpecificInfo* chooser = context_.loadedInstance<DlgSpecificInfo>()) {
        chooser->SetDbSpecInfo(nullptr);
        Unload(*chooser);
    }
}

// Handles the two Oracle captions that have no object list first, then looks the caption up among
// the groups; an unknown caption does nothing. For a group the user picks objects, and the
// definition of the choice is shown. Errors are left to mnuSpecInfoArray_Click.
void NodeActions::runSpecInfoEntry(const std::string& caption, HourGlassOn2& busy) {
    if (family_ == DbmsFamily::Oracle && caption == "Dictionary") {
        runWindowQuery("SELECT * FROM DICT");
        return;
    }
    if (family_ == DbmsFamily::Oracle && caption == "Invalid Object") {
        busy.TurnOff();
        // The alias name and a colon go in front of the statement to tell the engine where it
        // runs: alias "A" gives "A: SELECT count(*) ...".
        std::string count =
            window_.dbAlias()->name() + ": SELECT count(*) cnt FROM USER_OBJECTS WHERE STATUS='INVALID'";
        const auto value = context_.engineCall().run(&window_, "Counting invalid objects",
                                                     [&] { return context_.requireEngine().SQLReadOne(count); });
        if (value.toString() == "0")
            context_.userInterface().message("No invalid object");
        else
            ShowInvalidObjects(context_, &window_, window_.dbAlias()->name());
        return;
    }
    DbSpecInfo* group = groups_.find(caption);
    if (!group) return;
    if (family_ == DbmsFamily::Oracle) {
        // ALL_SOURCE holds one row for each source line, ALL_OBJECTS one for each object, so the
        // names are listed with far less reading. The new text stays in the group, and a later
        // click no longer matches the comparison.
        if (group->SQLGetAll == "SELECT DISTINCT NAME FROM ALL_SOURCE WHERE TYPE='PACKAGE BODY'")
            group->SQLGetAll = "SELECT DISTINCT OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE='PACKAGE BODY'";
        if (group->SQLGetAll == "SELECT DISTINCT NAME FROM ALL_SOURCE WHERE TYPE='PACKAGE'")
            group->SQLGetAll = "SELECT DISTINCT OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE='PACKAGE'";
    }
    if (!chooseObjects(*group, busy)) return;
    // Copied, so the names do not depend on the shared chooser from here on. The calls to front()
    // and back() below need a confirmed choice to hold at least one name.
    const std::vector<std::string> names = context_.defaultInstance<DlgSpecificInfo>().ObjectNames;
    StatusWriter& status = *window_.commands().statusWriter();
    status.Setup(ObjectAfterOwner(names.back()), PropertyName(group->TypeName));
    // sp_helpconstraint returns several result sets; only those that begin with constraint_type
    // list the constraints. The chosen name replaces the statement's first marker as a literal.
    if (group->SQLGetOne.find("sp_helpconstraint") != std::string::npos) {
        ExecuteKeepMatchingResults("constraint_type", WithFirstMarkerAsLiteral(group->SQLGetOne, names.front()), "");
        status.WriteIf("");
        status.Reset();
        return;
    }
    // Asked only after the object is chosen, and an answer other than Yes also takes back the
    // status caption set above.
    if (group->TypeName == "Package Body" &&
        context_.userInterface().question(kPackageBodyQuestion, "", ui::Buttons::YesNo) != ui::Answer::Yes) {
        status.Reset();
        return;
    }
    // chooseObjects turned the busy pointer off for its dialog, so it is turned on again for the
    // slow read.
    busy.TurnOn();
    showGroupDefinition(*group, names, "Can't find " + group->TypeName + " for " + names.front());
}

// Loads the group's objects, fills the shared chooser and runs it modally. Returns false when the
// list is empty or the dialog ends without ok; the names picked are read from the chooser by the
// caller.
bool NodeActions::chooseObjects(DbSpecInfo& group, HourGlassOn2& busy) {
    // A list error is reported, and the method goes on with what the group holds. Other exceptions
    // pass to the caller.
    try {
        context_.engineCall().run(&window_, "Listing " + QString::fromStdString(group.TypeName),
                                  [&] { group.Load(*window_.con()); });
    } catch (const ObjectListError& error) {
        context_.userInterface().message(error.what());
    }
    // one chooser for every window
    DlgSpecificInfo& chooser = context_.defaultInstance<DlgSpecificInfo>();
    chooser.setWindowTitle(QString::fromStdString(group.TypeName));
    // The chooser keeps this pointer after the method returns; mnuSpecInfoArray_Click clears it.
    chooser.SetDbSpecInfo(&group);
    group.LoadList(chooser.Combo1(), "");
    busy.TurnOff();
    if (chooser.Combo1().count() == 0) {
        context_.userInterface().message("No " + group.TypeName + " available.");
        return false;
    }
    chooser.exec();
    return chooser.ok;
}

}  // namespace tarnwick
