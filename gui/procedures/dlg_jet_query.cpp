/*
 * Lets the user browse, change and run the queries of a desktop database through a borrowed JetDB.
 * The name in the combo box is the key for nearly every action: choosing one loads its SQL, type,
 * fields and parameters, and Delete, Update and Execute read it again. The first grid is shared by
 * the field list and the rows of a run, and resultShown_ tells which of them it holds. The second
 * grid holds a local copy of the parameters, from which Execute takes the typed values. Jdb must
 * be set before the window is shown, since the first show event reads the query list.
 */
#include "procedures/dlg_jet_query.h"

#include "core/catalogues/jet_db.h"
#include "procedures/dlg_jet_query_def.h"
#include "procedures/jet_query_execution.h"
#include "procedures/procedure_results.h"

#include "common/framework/engine_call.h"
#include "common/framework/form_conventions.h"
#include "common/framework/placed_controls.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/framework/window_placement.h"
#include "common/results/data_grid.h"
#include "common/results/recordset_utilities.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/collection.h"
#include "automation/vb_text.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>

namespace tarnwick {
namespace {

// sendParameterValues() reads Name, Value and Direction from the copy by these names, and the grid
// opens Value for typing, so a change here must be carried over there.
constexpr const char* kParameterGridFields = "Name,Value,Direction,Type";

// A caption wider than its place in this font keeps its whole text; the labels stand at the
// window's left edge, so they widen to the right.
void placedLabel(QWidget& parent, const char* name, const TwipRect& place, const char* text) {
    KeepCaptionWhole(placedCaption(parent, name, text, place), GrowTo::Right);
}

// Output and ReturnValue rows are not sent to the query. The comparison is exact, including case.
bool isInputDirection(const std::string& direction) { return direction == "Input" || direction == "InputOutput"; }

// The message of a JetDB member that reports failure by its result, its message or both.
bool failed(bool result, const std::string& msg) { return !result || !msg.empty(); }

}  // namespace

// The places are left, top, width and height in twips. At 15 twips to the pixel, the query box at
// 960, 120, 3135, 315 stands at 64, 8 and measures 209 by 21 pixels.
DlgJetQuery::DlgJetQuery(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgJetQuery"),
      QueryList_(&placedControl<QComboBox>(*this, "QueryList", {960, 120, 3135, 315})),
      TextSQL_(&placedControl<QPlainTextEdit>(*this, "TextSQL", {120, 840, 3975, 3615})),
      TextQueryType_(&placedControl<QLineEdit>(*this, "TextQueryType", {1320, 4560, 1575, 375})),
      Dg1Label_(&placedControl<QLabel>(*this, "Dg1Label", {4320, 120, 2175, 255})),
      Dg2Label_(&placedControl<QLabel>(*this, "Dg2Label", {4320, 3240, 1095, 255})),
      ColumnGrid_(&placedControl<DataGrid>(*this, "ColumnGrid", {4320, 480, 4935, 2535})),
      ParameterGrid_(&placedControl<DataGrid>(*this, "ParameterGrid", {4320, 3480, 4935, 1455})),
      Text3_(&placedControl<QLineEdit>(*this, "Text3", {960, 7200, 2895, 375})) {
    setWindowTitle("Query Objects");
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    placedLabel(*this, "Label5", {120, 120, 735, 255}, "Queries");
    placedLabel(*this, "Label2", {120, 600, 735, 255}, "SQL");
    placedLabel(*this, "Label1", {120, 4560, 975, 255}, "Query Type");
    placedLabel(*this, "Label3", {120, 7320, 735, 255}, "Database");
    Dg1Label_->setText("Fields");
    Dg2Label_->setText("Params");
    makeTypedCombo(*QueryList_);
    TextSQL_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextQueryType_->setReadOnly(true);
    ParameterGrid_->setEditableFields({"Value"});
    auto* line = &placedControl<QFrame>(*this, "Line1", {120, 6960, 9120, 15});
    line->setFrameShape(QFrame::HLine);

    // activated comes only from a choice by the user, not from setCurrentIndex(). Code that
    // selects an entry must therefore call showSelection() itself, as RefreshQueryList() does.
    connect(QueryList_, &QComboBox::activated, this, [this] { showSelection(); });
    connect(&placedButton(*this, "AddQ", "Add Q", {2520, 5280, 1215, 375}), &QPushButton::clicked, this,
            &DlgJetQuery::AddQ_Click);
    connect(&placedButton(*this, "DelQ", "Delete Q", {3840, 5280, 1215, 375}), &QPushButton::clicked, this,
            &DlgJetQuery::DelQ_Click);
    connect(&placedButton(*this, "UpQ", "Update Q", {5160, 5280, 1215, 375}), &QPushButton::clicked, this,
            &DlgJetQuery::UpQ_Click);
    connect(&placedButton(*this, "ExeQ", "Execute Q", {6480, 5280, 1215, 375}), &QPushButton::clicked, this,
            &DlgJetQuery::ExeQ_Click);
    connect(&placedButton(*this, "CmdExit", "Exit", {7920, 5280, 1215, 375}), &QPushButton::clicked, this,
            &DlgJetQuery::reject);
    connect(&placedButton(*this, "Command1", "Open", {4080, 7200, 1215, 375}), &QPushButton::clicked, this,
            &DlgJetQuery::Command1_Click);
    connect(&placedButton(*this, "Read", "Do SQL Read", {7680, 7320, 1695, 375}), &QPushButton::clicked, this,
            &DlgJetQuery::Read_Click);
    // the strip below the first area comes into view when the window is made taller; smaller
    // than its first area, the window would hide its buttons
    resize(twipsToPixels(9375), twipsToPixels(5865));
    setMinimumSize(size());
}

DlgJetQuery::~DlgJetQuery() = default;

void DlgJetQuery::showEvent(QShowEvent* event) {
    DialogForm::showEvent(event);
    // A window can get several show events. Only the first places it and loads the list, so a
    // later one does not move it or discard a typed name.
    if (loaded_) return;
    loaded_ = true;
    if (parentWidget()) PlaceOverOwner(*this, *parentWidget());
    RefreshQueryList();
}

// This is the text of the edit field, which may be typed and need not match an entry of the list.
std::string DlgJetQuery::queryName() const { return QueryList_->currentText().toStdString(); }

void DlgJetQuery::message(const std::string& text) { context().userInterface().message(text); }

// The box keeps its entries in alphabetical order, without regard to case, as a sorted list
// box does; equal names stand side by side.
void DlgJetQuery::addName(const std::string& name) {
    const QString text = QString::fromStdString(name);
    // Equal names count as smaller, so a new one goes behind them: adding "beta" to "alpha",
    // "Beta" gives position 2.
    int at = 0;
    while (at < QueryList_->count() && QueryList_->itemText(at).compare(text, Qt::CaseInsensitive) <= 0) ++at;
    const bool wasEmpty = QueryList_->count() == 0;
    // Taken before the insertion, because the first entry of an empty box replaces the edit text.
    const QString typed = QueryList_->currentText();
    QueryList_->insertItem(at, text);
    if (wasEmpty) {  // the first entry of a box becomes its selection unless told otherwise
        QueryList_->setCurrentIndex(-1);
        QueryList_->setEditText(typed);
    }
}

void DlgJetQuery::RefreshQueryList() {
    if (!Jdb) return;
    std::string msg;
    const std::shared_ptr<automation::Collection> names = Jdb->GetQueryList(msg);
    if (!names) {
        message(msg);
        return;
    }
    // Clearing the box loses the current name, so it is kept here to select it again afterwards. A
    // failed read has already returned above and leaves the old list standing.
    const QString remembered = QueryList_->currentText();
    QueryList_->clear();
    QueryList_->clearEditText();
    for (const automation::Variant& name : *names) addName(name.textOrEmpty());
    // The search minds case although the sorting does not: a remembered "Orders" does not select
    // "orders". When nothing is found, the name field stays empty and the SQL, type and grids keep
    // their contents.
    const int found =
        remembered.isEmpty() ? -1 : QueryList_->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found < 0) return;
    QueryList_->setCurrentIndex(found);
    showSelection();
}

void DlgJetQuery::showSelection() {
    const std::string name = queryName();
    if (name.empty() || !Jdb) return;
    // A run may have put its own caption over the first grid, so the captions are set again.
    Dg1Label_->setText("Fields");
    Dg2Label_->setText("Params");
    // Each call has its own text, so that no later call can overwrite an earlier message; the user
    // then gets them together in one box.
    std::string sqlMsg;
    std::string typeMsg;
    std::string fieldsMsg;
    std::string parametersMsg;
    try {
        TextSQL_->setPlainText(QString::fromStdString(Jdb->GetQuerySQL(name, sqlMsg)));
        TextQueryType_->setText(QString::fromStdString(Jdb->GetQueryType(name, typeMsg)));
        showFields(Jdb->GetQueryFields(name, fieldsMsg));
        showParameters(Jdb->GetQueryParameters(name, parametersMsg));
    } catch (const std::exception& error) {
        message(ErrorDescription(error));
        return;
    }
    // The first three messages each bring a line break, the last none: "A" from the SQL and "C"
    // from the fields become "A", a break, "C" and a break.
    std::string joined;
    for (const std::string* part : {&sqlMsg, &typeMsg, &fieldsMsg})
        if (!part->empty()) joined += *part + "\r\n";
    joined += parametersMsg;
    if (!joined.empty()) message(joined);
}

void DlgJetQuery::showFields(std::shared_ptr<ado::Recordset> fields) {
    // A null recordset passes this test and empties the grid. A closed one changes nothing, so
    // resultShown_ keeps its value too.
    if (fields && IsRecordsetClosed(*fields)) return;  // the grid keeps what it showed
    resultShown_ = false;
    ColumnGrid_->setDataSource(std::move(fields));
}

// The Params grid holds a copy whose Value column the user types into.
void DlgJetQuery::showParameters(std::shared_ptr<ado::Recordset> parameters) {
    if (!parameters) return ParameterGrid_->setDataSource(nullptr);
    if (IsRecordsetClosed(*parameters)) return;
    // The copy has to start at the first row and be complete before the source is closed. From
    // then on the grid depends only on the copy, and typing does not reach the database until
    // Execute.
    RewindRecordset(*parameters);
    std::shared_ptr<ado::Recordset> copy = CopyRecordset(*parameters, kParameterGridFields);
    CloseAdoObject(parameters);
    ParameterGrid_->setDataSource(std::move(copy));
}

void DlgJetQuery::AddQ_Click() {
    if (!Jdb) return;
    DlgJetQueryDef definition(context(), this);
    // The new definition starts with the SQL now in the window, so an existing query can serve as
    // its pattern.
    definition.TextSQL().setPlainText(TextSQL_->toPlainText());
    definition.exec();
    if (!definition.ok) return;
    const std::string name = definition.QueryName().text().toStdString();
    std::string msg;
    if (failed(Jdb->AddQuery(name, definition.TextSQL().toPlainText().toStdString(), msg), msg)) return message(msg);
    message("Query " + name + " is added");
    // Rereads the list but selects the name that stood in the box before, not the one just added.
    RefreshQueryList();
}

void DlgJetQuery::DelQ_Click() {
    if (!Jdb) return;
    const std::string name = queryName();
    std::string msg;
    if (failed(Jdb->DeleteQuery(name, msg), msg)) return message(msg);
    message("Query " + name + " is deleted");
    // The deleted name is normally missing from the new list, so the name field ends up empty
    // while its SQL remains in the window.
    RefreshQueryList();
}

void DlgJetQuery::UpQ_Click() {
    if (!Jdb) return;
    const std::string name = queryName();
    std::string msg;
    if (failed(Jdb->UpdateQuery(name, TextSQL_->toPlainText().toStdString(), msg), msg)) return message(msg);
    // The list is not read again, since an update changes no name.
    message("Query " + name + " is updated");
}

// A run's result, shown in the first grid, is gone once the next run starts: a run that fails,
// is refused or gives no rows leaves no earlier rows under its message.
void DlgJetQuery::forgetLastResult() {
    // Without this test a run would also wipe the field list of the selected query, which is no
    // result.
    if (!resultShown_) return;
    resultShown_ = false;
    ColumnGrid_->setDataSource(nullptr);
}

void DlgJetQuery::showResult(const char* caption, std::shared_ptr<ado::Recordset> rows) {
    Dg1Label_->setText(caption);
    ColumnGrid_->setDataSource(std::move(rows));
    resultShown_ = true;
}

void DlgJetQuery::ExeQ_Click() {
    if (!Jdb) return;
    const std::string name = queryName();
    forgetLastResult();
    try {
        std::int32_t inCount = 0;
        std::int32_t outCount = 0;
        std::string msg;
        if (failed(Jdb->GetQueryParamCount(name, inCount, outCount, msg), msg)) message(msg);
        // Only a query with input parameters needs the grid; without any, a missing or closed grid
        // does not stop the run.
        if (inCount > 0 && !sendParameterValues(name)) return;
        JetQueryRun run = RunJetQuery(context(), this, *Jdb, name);
        if (!run.msg.empty()) return message(run.msg);
        if (!run.ran) return;
        std::shared_ptr<ado::Recordset> rows = std::move(run.rows);
        // Read after the run, which produces the values, and only when the query has output
        // parameters.
        const std::string output = outCount > 0 ? outputText(name) : std::string();
        // Without rows, everything goes into one message: output "Total: 5" and 3 affected rows
        // give "Total: 5", an empty line and "3 rows affected".
        if (!rows)
            return message((output.empty() ? "" : output + "\r\n\r\n") + std::to_string(run.affected) +
                           " rows affected");
        if (!output.empty()) message(output);
        showResult("Result Recordset", std::move(rows));
    } catch (const std::exception& error) {
        message(ErrorDescription(error));
    }
}

// Each input row's value, without its surrounding blanks, for the query's input parameters;
// a missing value stops before anything is set.
bool DlgJetQuery::sendParameterValues(const std::string& name) {
    const std::shared_ptr<ado::Recordset>& grid = ParameterGrid_->dataSource();
    // The throw ends in the handler of ExeQ_Click(), which shows the text, so the query does not
    // run.
    if (!grid || IsRecordsetClosed(*grid)) throw std::runtime_error("The parameters of " + name + " are not shown.");
    automation::Collection names;
    automation::Collection values;
    // An earlier Execute leaves the cursor at the end, so it must go back or no row would be read.
    // The count is tested first because in ADO moving to the first row of an empty recordset is an
    // error.
    if (grid->recordCount() > 0) grid->moveFirst();
    for (; !grid->eof(); grid->moveNext()) {
        if (!isInputDirection(grid->fields()["Direction"].value().textOrEmpty())) continue;
        const std::string parameter = grid->fields()["Name"].value().textOrEmpty();
        const std::string value = automation::Trim(grid->fields()["Value"].value().textOrEmpty());
        if (value.empty()) {
            message("Please enter value for " + parameter);
            return false;
        }
        // The two collections run in parallel: the value at a position belongs to the name at the
        // same position, so both must grow together.
        names.add(automation::Variant(parameter));
        values.add(automation::Variant(value));
    }
    std::string msg;
    if (!failed(Jdb->SetQueryInputParam(name, names, values, msg), msg)) return true;
    message(msg);
    return false;
}

// "name: value" lines of the output parameters; "" after a message.
std::string DlgJetQuery::outputText(const std::string& name) {
    std::shared_ptr<automation::Collection> names;
    std::shared_ptr<automation::Collection> values;
    std::string msg;
    if (failed(Jdb->GetQueryOutputParam(name, names, values, msg), msg) || !names || !values) {
        message(msg);
        return {};
    }
    std::string text;
    // Positions start at 1, and the break goes before each line but the first. Names Total and Tax
    // with values shown as 5 and 1 give "Total: 5", a break and "Tax: 1".
    for (std::size_t i = 1; i <= names->count() && i <= values->count(); ++i)
        text += (i > 1 ? "\r\n" : "") + names->item(i).textOrEmpty() + ": " + QueryOutputValueText(values->item(i));
    return text;
}

// Opens the database file named in the lower strip on the same JetDB. The steps run in order, and
// the first that fails shows its message and ends the sequence.
void DlgJetQuery::Command1_Click() {
    if (!Jdb) return;
    std::string msg;
    if (!Jdb->DbOpen(Text3_->text().toStdString(), msg)) return message(msg);
    const std::shared_ptr<automation::Collection> names = Jdb->GetQueryList(msg);
    if (!names) return message(msg);
    for (const automation::Variant& name : *names) addName(name.textOrEmpty());
    // the table and relation lists are read only to see that they can be
    if (!Jdb->GetTableList(msg)) return message(msg);
    if (!Jdb->GetRelationList(msg)) message(msg);
}

void DlgJetQuery::Read_Click() {
    if (!Jdb) return;
    forgetLastResult();
    try {
        std::string msg;
        // The text is taken from the box before the call, because widgets may be used only on the
        // GUI thread and the read runs on the engine's. The lambda refers to these locals, which
        // stay alive as run() returns only with its result.
        const std::string statement = TextSQL_->toPlainText().toStdString();
        JetDB& jdb = *Jdb;
        std::shared_ptr<ado::Recordset> rows =
            context().engineCall().run(this, QString("Reading"), [&] { return jdb.SQLRead(statement, msg); });
        if (!msg.empty()) return message(msg);
        // A read that gives neither rows nor a message empties the grid under the caption.
        showResult("Result", std::move(rows));
        ColumnGrid_->viewport()->update();
    } catch (const std::exception& error) {
        message(ErrorDescription(error));
    }
}

void ShowJetQueryObjects(ProgramContext& context, QWidget& owner, JetDB& jdb) {
    QPointer<DlgJetQuery> window = new DlgJetQuery(context, &owner);  // the owner holds it until it is unloaded
    window->Jdb = &jdb;
    // exec() runs an event loop of its own, during which the owner may destroy the window. The
    // QPointer is null then, and the lines after it must not touch the window.
    window->exec();
    if (!window) return;
    // The database is only lent for the length of the call. Cleared before the unloading, it can
    // no longer be reached by a handler that still runs, as each of them first tests Jdb.
    window->Jdb = nullptr;
    Unload(*window);
}

}  // namespace tarnwick
