/*
 * Lets the user compose an expression from lists of aliases, tables, columns, operators and
 * functions, all inserted at the caret of one text box. Choosing an alias fills the tables, and
 * choosing a table asks the engine for its columns; lastAlias_ and lastTable_ spare a repeated
 * read. Init fills the alias list and SetForm binds the window that is served, which also decides
 * whether the two rule functions are offered. Both ways of leaving, reject and closeEvent, release
 * that window through resetHost.
 */
#include "jobs/dlg_expr_editor.h"

#include "common/framework/placed_controls.h"
#include "jobs/dlg_validation.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/list_controls.h"
#include "common/helpers/sql_text_helpers.h"
#include "common/helpers/text_boxes.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/db_alias.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>

namespace tarnwick {
namespace {

// In twips, 1440 to the inch; converted to pixels when the window is sized.
constexpr int kWidthTwips = 7500;
constexpr int kHeightTwips = 5160;
// Each text is both the list entry and the key by which cmdFunHelp_Click finds the help, so the
// parentheses belong to it.
constexpr const char* kInside = "Inside()";
constexpr const char* kUnique = "Unique()";

constexpr std::array kOperators{"+",       "-",   "*",  "/",   "=", ">", "<",    "<>",   "LIKE",
                                "BETWEEN", "AND", "OR", "NOT", "(", ")", "NULL", "TRUE", "FALSE"};
// The functions of the application database's expression syntax.
constexpr std::array kFunctions{"IsNULL()", "Now()",    "IIF()",  "CDate()",  "CStr()",  "InStr()",  "LCase()",
                                "UCase()",  "Trim()",   "Len()",  "Left()",   "Mid()",   "Right()",  "CDbl()",
                                "CLng()",   "Day()",    "Hour()", "Minute()", "Month()", "Second()", "Year()",
                                "Date()",   "IsDate()", "Time()", "Weekday"};

// This is the clipboard of the whole desktop, shared with other programs, so whatever is put here
// replaces what the user had copied.
QClipboard& clipboard() { return *QApplication::clipboard(); }

}  // namespace

// Controls are built before they are connected and filled, since both steps use them. The alias
// list stays empty until Init is called.
dlgExprEditor::dlgExprEditor(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "dlgExprEditor") {
    setWindowTitle("Expression Editor");
    setModal(false);
    buildControls();
    connectControls();
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    fillOperatorsAndFunctions();
    registerAs("DlgExprEditor");
}

void dlgExprEditor::buildControls() {
    auto& expression = placedControl<QGroupBox>(*this, "FrameExpression", {120, 60, 5760, 1740});
    expression.setTitle("Expression");
    ResultTxt_ = &placedControl<QPlainTextEdit>(expression, "ResultTxt", {120, 270, 5520, 1350});
    ResultTxt_->setLineWrapMode(QPlainTextEdit::NoWrap);
    ResultTxt_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ResultTxt_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const char* commands[][2] = {{"clearCmd", "Clear"}, {"cutCmd", "Cut"}, {"CopyCmd", "Copy"}, {"pasteCmd", "Paste"}};
    // The buttons stand 420 twips apart, with tops at 120, 540, 960 and 1380. No pointers are
    // kept; connectControls finds them by the names in the table above.
    for (int i = 0; i < 4; ++i)
        placedButton(*this, commands[i][0], commands[i][1], {6060, 120.0F + 420.0F * static_cast<float>(i), 1300, 375});

    auto& field = placedControl<QGroupBox>(*this, "FrameField", {120, 1920, 3000, 3120});
    field.setTitle("Field");
    placedCaption(field, "LabelAlias", "DB Alias", {120, 270, 2200, 255});
    DBAliasCmb_ = &placedControl<QComboBox>(field, "DBAliasCmb", {120, 525, 2280, 315});
    auto& copyAlias = placedButton(field, "copyDbAliasCmd", ">", {2460, 525, 420, 315});
    copyAlias.setToolTip("copy db alias name ");
    placedCaption(field, "LabelTable", "table", {120, 900, 2200, 255});
    TableCmb_ = &placedControl<QComboBox>(field, "TableCmb", {120, 1155, 2280, 315});
    auto& copyTable = placedButton(field, "CopyTableCmd", ">", {2460, 1155, 420, 315});
    copyTable.setToolTip("copy table name");
    placedCaption(field, "LabelColumns", "columns", {120, 1530, 2200, 255});
    ColumnLst_ = &placedControl<QListWidget>(field, "ColumnLst", {120, 1785, 2760, 1215});
    for (QComboBox* box : {DBAliasCmb_, TableCmb_}) makeTypedCombo(*box);

    auto& operators = placedControl<QGroupBox>(*this, "FrameOperator", {3240, 1920, 1560, 3120});
    operators.setTitle("Operator");
    OpLst_ = &placedControl<QListWidget>(operators, "OpLst", {120, 270, 1320, 2730});
    auto& functions = placedControl<QGroupBox>(*this, "FrameFunction", {4920, 1920, 1560, 3120});
    functions.setTitle("Function");
    FunLst_ = &placedControl<QListWidget>(functions, "FunLst", {120, 270, 1320, 2730});
    placedButton(*this, "cmdFunHelp", "Help", {6600, 1980, 780, 375});
    placedButton(*this, "ExitCmd", "Exit", {6600, 4560, 780, 375});
}

void dlgExprEditor::connectControls() {
    // Looks the button up by object name, also inside the group boxes. A name here must match the
    // one given in buildControls exactly, or the lookup yields null and the button does nothing.
    const auto onClick = [this](const char* name, auto handler) {
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this, handler);
    };
    onClick("clearCmd", [this] { ResultTxt_->clear(); });
    onClick("cutCmd", [this] { cutCmd_Click(); });
    onClick("CopyCmd", [this] { CopyCmd_Click(); });
    onClick("pasteCmd", [this] { pasteCmd_Click(); });
    onClick("cmdFunHelp", [this] { cmdFunHelp_Click(); });
    onClick("ExitCmd", [this] { reject(); });
    // The alias goes in with brackets and a trailing dot, so alias post gives [post]. and a table
    // name can follow directly.
    onClick("copyDbAliasCmd", [this] {
        if (!DBAliasCmb_->currentText().isEmpty()) insertText("[" + DBAliasCmb_->currentText() + "].");
    });
    onClick("CopyTableCmd", [this] {
        if (!TableCmb_->currentText().isEmpty()) insertText(TableCmb_->currentText());
    });
    // activated also comes when the user picks the entry already shown; the handlers compare with
    // the remembered name to avoid a second read.
    connect(DBAliasCmb_, &QComboBox::activated, this, [this] { DBAliasCmb_Click(); });
    connect(TableCmb_, &QComboBox::activated, this, [this] { TableCmb_Click(); });
    connect(ColumnLst_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item && !item->text().isEmpty()) insertText(item->text());
    });
    // Operators and functions take the way through the clipboard, unlike the alias, table and
    // column names above.
    for (QListWidget* list : {OpLst_, FunLst_})
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem* item) { insertThroughClipboard(item->text()); });
}

void dlgExprEditor::fillOperatorsAndFunctions() {
    for (const char* op : kOperators) OpLst_->addItem(op);
    for (const char* function : kFunctions) FunLst_->addItem(function);
}

// --- the host

bool dlgExprEditor::Init() {
    const std::shared_ptr<automation::Collection> names = AllAliasNames(context(), this);
    DBAliasCmb_->clear();
    AppendListTexts(*DBAliasCmb_, EntryTexts(*names));
    // Forgetting the names makes the next choice read again even if the user picks the same alias
    // or table as before.
    lastAlias_.clear();
    lastTable_.clear();
    return true;
}

// Can be called again for another host, since the function list outlives each binding. Any window
// other than a DlgValidation, null included, takes the two rule functions out of the list.
void dlgExprEditor::SetForm(QWidget* frm) {
    // Held in a QPointer, which turns null when the host is destroyed, so resetHost does not touch
    // a dead window.
    hostForm_ = frm;
    ui::UserInterface& ui = context().userInterface();
    if (dynamic_cast<DlgValidation*>(frm)) {
        AddNewItemToControl(*FunLst_, kInside, ui);
        AddNewItemToControl(*FunLst_, kUnique, ui);
    } else {
        RemoveItemFromControl(*FunLst_, kInside, ui);
        RemoveItemFromControl(*FunLst_, kUnique, ui);
    }
}

void dlgExprEditor::resetHost() {
    QWidget* host = hostForm_;
    // The host is forgotten before its box is unticked. Should the host's reaction to that lead
    // back here, the second call finds no host and ends.
    hostForm_ = nullptr;
    if (!host) return;
    // A host without a box of this name is accepted; it is only repainted.
    if (auto* box = host->findChild<QCheckBox*>("ExprEditorOn")) box->setChecked(false);
    host->update();
}

// Only hides the window, so the lists and the expression are still there when it is shown again.
void dlgExprEditor::reject() {
    resetHost();
    hide();
}

void dlgExprEditor::closeEvent(QCloseEvent* event) {
    // A close request that is not part of an unload is refused and turned into one. The host is
    // reset only on the pass where the unload is already under way.
    if (!IsUnloading(*this)) {
        event->ignore();
        Unload(*this);
        return;
    }
    resetHost();
    DialogForm::closeEvent(event);
}

// --- the pickers

void dlgExprEditor::DBAliasCmb_Click() {
    const std::string alias = DBAliasCmb_->currentText().toStdString();
    // Picking the same alias again keeps the tables and columns already listed.
    if (alias.empty() || alias == lastAlias_) return;
    try {
        // Fetched before any list is cleared, so a failure leaves the old tables and columns in
        // view.
        const std::shared_ptr<automation::Collection> tables = context().tableCache().GetCachedTables(alias);
        TableCmb_->clear();
        // A null collection leaves the table list empty.
        if (tables) AppendListTexts(*TableCmb_, EntryTexts(*tables));
        // The columns listed so far belong to a table of the previous alias.
        ColumnLst_->clear();
        // Remembered only after success, so picking the alias again after a failure tries once
        // more.
        lastAlias_ = alias;
    } catch (const std::exception&) {
        context().userInterface().message(zelk::CurrentErrorDescription());
    }
}

void dlgExprEditor::TableCmb_Click() {
    const std::string alias = automation::Trim(DBAliasCmb_->currentText().toStdString());
    const std::string table = automation::Trim(TableCmb_->currentText().toStdString());
    if (alias.empty() || table.empty() || table == lastTable_) return;
    try {
        zelk::ITarnwick& engine = context().requireEngine();
        // The lambda returns plain names and the recordset is closed within it, so the controls
        // are filled only after the engine's work is done.
        const std::vector<std::string> names = context().engineCall().run(this, "Reading the columns", [&] {
            std::string quoteProperty = "IDENTIFIER_QUOTE_CHAR";
            // The quote character is asked of the alias itself, because databases differ in how
            // they quote identifiers.
            const std::string quote = engine.GetDbAlias(alias)->GetDbProperty(quoteProperty);
            // The condition 1=2 is never true, so the statement brings the column descriptions
            // without any rows.
            std::string statement = "select * from [" + alias + "]." + QuoteIdentifier(table, quote) + " where 1=2";
            std::shared_ptr<ado::Recordset> rows = engine.SQLRead(statement);
            std::vector<std::string> fields;
            try {
                // A null recordset yields no names, and the column list then ends up empty.
                for (std::size_t i = 0; rows && i < rows->fields().count(); ++i)
                    fields.push_back(rows->fields().item(i).name());
            } catch (...) {  // any failure is raised again after this
                // The recordset is closed on this path as well as on the normal one; the failure
                // then goes on to the handler below, which shows it.
                CloseAdoObject(rows);
                throw;
            }
            CloseAdoObject(rows);
            return fields;
        });
        // Reached only when the read succeeded; after a failure the old columns stay and
        // lastTable_ is unchanged.
        ColumnLst_->clear();
        AppendListTexts(*ColumnLst_, EntryTexts(names));
        lastTable_ = table;
    } catch (const std::exception&) {
        context().userInterface().message(zelk::CurrentErrorDescription());
    }
}

// --- editing

void dlgExprEditor::insertText(const QString& text) { insertAtCaret(*ResultTxt_, text); }

// The text is read back from the clipboard for the insertion and stays there, so it replaces an
// expression copied earlier and a later Paste repeats it.
void dlgExprEditor::insertThroughClipboard(const QString& text) {
    clipboard().clear();
    clipboard().setText(text);
    insertText(clipboard().text());
}

void dlgExprEditor::cutCmd_Click() {
    clipboard().clear();
    clipboard().setText(ResultTxt_->toPlainText());
    ResultTxt_->textCursor().removeSelectedText();
}

// Takes the whole expression whatever is selected. This is how the finished text reaches the host,
// which is not written to directly.
void dlgExprEditor::CopyCmd_Click() {
    clipboard().clear();
    clipboard().setText(ResultTxt_->toPlainText());
}

void dlgExprEditor::pasteCmd_Click() { insertText(clipboard().text()); }

void dlgExprEditor::cmdFunHelp_Click() {
    const QListWidgetItem* chosen = FunLst_->currentItem();
    // A list can have a current item that is not selected, so both are checked before help is
    // given.
    if (!chosen || !chosen->isSelected()) return;
    const std::string function = chosen->text().toStdString();
    std::string help;
    // Compares the text, not the address, because the left side is a std::string. Functions other
    // than these two have no help here and the button stays silent for them.
    if (function == kUnique) {
        help = std::string("Usage: Boolean Unique(field1 as string, ..., fieldN as string)") + automation::vbCrLf +
               "Purpose: Check the uniqueness of value combination of listed fields" + automation::vbCrLf +
               "Example: Unique(FirstName, LastName, PhoneNumber)";
    } else if (function == kInside) {
        help = std::string("Usage: Boolean Inside(field1 as string, ..., fieldN as string, Query as string)") +
               automation::vbCrLf + "Notes: The last parameter is a SQL query, the other paramter are field names" +
               automation::vbCrLf +
               "Purpose: Check that the value of listed fields are inside the domain formed by the query result." +
               automation::vbCrLf + "Example: Inside(AreaCode, \"select AreaCode from [post].AllAreaCode\")";
    } else {
        return;
    }
    context().userInterface().message(help);
}

}  // namespace tarnwick
