/*
 * Ties the pane's controls to the engine: a signal from a control runs a handler, which reads what
 * it needs through engineCall().run and then fills lists and text boxes from the copied results.
 * Choosing an alias comes first, because it empties the pane, drops the cached quoting facts and
 * refills the table lists that the table, column and index handlers work from. Choosing a table
 * stores its quoted, alias-prefixed name in ChosenTable, from which the SELECT statements are
 * built by probing the table's columns. Choosing a table for its indexes fills IndexPropertyCol,
 * which the index handler reads afterwards.
 */
#include "main/object_pane_commands.h"

#include "main/form_main.h"
#include "main/object_pane_entries.h"

#include "controls/stretchable.h"

#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/helpers/sql_text_helpers.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/db_alias.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

namespace tarnwick {
namespace {

constexpr const char* kChooseAliasFirst = "Choose Database Alias first please.";

// The values are compared with the tab control's currentIndex, so they must follow the order of
// its pages. The fourth page, index 3, needs no value because no handler acts on it.
enum PaneTab { TableTab = 0, ColumnTab = 1, IndexTab = 2 };

QString qt(const std::string& text) { return QString::fromStdString(text); }
std::string text(const QString& value) { return value.toStdString(); }

std::string dbProperty(zelk::IDbAlias& alias, std::string name) { return alias.GetDbProperty(name); }

// What one alias's connection says of itself, for the pane's Data Surce page and its quoting.
struct AliasFacts {
    // Plain copies taken inside the engine call, so the text boxes can be filled after it without
    // touching the alias again.
    std::string name, dsn, database, dbms, channelType;
};

// The fields of a probing read and the quoting rules of the alias it read from.
struct ColumnProbe {
    // Copied out before the recordset is closed. The two strings below stay empty when the table
    // text refers to no alias or the engine does not find it.
    std::vector<ado::FieldInfo> fields;
    std::string quoteChar, dbms;
};

// Runs probe, a SELECT whose condition no row meets, so that the recordset describes the columns
// without bringing data. The alias is taken from the table text itself, not from the alias box, so
// MakeSelectQuery also works for a table of another alias.
ColumnProbe probeColumns(zelk::ITarnwick& engine, const std::string& table, std::string probe) {
    ColumnProbe result;
    // A copy is handed to CollectAliasReferences, so table stays as the caller gave it.
    std::string reference = table;
    const std::vector<std::string> aliases = zelk::CollectAliasReferences(reference);
    if (!aliases.empty()) {
        // The first alias found decides the quoting rules.
        if (auto alias = engine.GetDbAlias(aliases.front())) {
            result.quoteChar = automation::Trim(dbProperty(*alias, "IDENTIFIER_QUOTE_CHAR"));
            result.dbms = dbProperty(*alias, "DBMS Name");
        }
    }
    std::shared_ptr<ado::Recordset> rows = engine.SQLRead(probe);
    // Without a recordset the result has no fields but keeps the quoting rules read so far.
    if (!rows) return result;
    for (std::size_t i = 0; i < rows->fields().count(); ++i) result.fields.push_back(rows->fields().item(i).info());
    CloseAdoObject(rows);
    return result;
}

// With "IS_JET" or a type such as "THROUGH_JET:x", a field of type adLongVarWChar gives true and a
// long binary field gives false. An empty channel type gives false for either.
bool keepsLongText(const std::string& channelType, const ado::FieldInfo& field) {
    const bool jet = channelType == "IS_JET" || channelType.starts_with("THROUGH_JET:");
    return jet && (field.type == ado::adLongVarChar || field.type == ado::adLongVarWChar);
}

}  // namespace

// Being a child of form, the object is deleted with the window. The pane must be fully built
// before this runs, since the controls are looked up and connected here.
ObjectPaneCommands::ObjectPaneCommands(FormMain& form, QWidget& pane)
    : QObject(&form), form_(form), context_(form.context()), pane_(pane) {
    connectControls();
}

template <typename Control>
Control& ObjectPaneCommands::paneControl(const char* name) const {
    // The pane must hold a control of this name and this type: the found pointer is dereferenced
    // directly. Renaming a control in the layout therefore means changing the name here too.
    return *pane_.findChild<Control*>(QLatin1String(name));
}

// The trimmed text of the alias box; an empty result means that no alias is chosen, which the
// handlers test for before they ask the engine.
std::string ObjectPaneCommands::chosenAliasName() const {
    return automation::Trim(text(paneControl<QComboBox>("DBO_AliasCombo").currentText()));
}

// May open the alias's native connection through paneQuoteChar and so may throw; callers build the
// name inside their try block. The DBMS name comes from the last successful alias choice.
std::string ObjectPaneCommands::quotedTableName(const std::string& table) {
    return QuoteIdentifier(table, paneQuoteChar(), paneDbms_);
}

// Asked only when a name is quoted: the question opens the alias's native connection, which
// listing its tables does not need (a second reading of a file's whole schema).
const std::string& ObjectPaneCommands::paneQuoteChar() {
    // An optional tells "not asked yet" from "asked, and the alias has no quote character", which
    // is an empty string. If the engine call throws, nothing is stored and the next quoted name
    // asks again.
    if (paneQuoteChar_) return *paneQuoteChar_;
    const std::string aliasName = chosenAliasName();
    zelk::ITarnwick& engine = context_.requireEngine();
    paneQuoteChar_ = context_.engineCall().run(&form_, "Reading the alias " + qt(aliasName), [&] {
        auto alias = engine.GetDbAlias(aliasName);
        return alias ? automation::Trim(dbProperty(*alias, "IDENTIFIER_QUOTE_CHAR")) : std::string();
    });
    return *paneQuoteChar_;
}

void ObjectPaneCommands::connectControls() {
    // QComboBox emits activated for a choice by the user, not for one made by code, so code that
    // changes the alias has to call DBO_AliasCombo_Click itself.
    connect(&paneControl<QComboBox>("DBO_AliasCombo"), &QComboBox::activated, this, [this] { DBO_AliasCombo_Click(); });
    connect(&paneControl<QTabWidget>("DBO_SSTab1"), &QTabWidget::currentChanged, this, [this] { DBO_SSTab1_Click(); });
    auto& tables = paneControl<QListWidget>("DBO_TableList");
    // This signal also comes for keyboard moves and when the current row goes away; the handler
    // then finds no current item and just disables the button.
    connect(&tables, &QListWidget::currentRowChanged, this, [this] { DBO_TableList_Click(); });
    connect(&tables, &QListWidget::itemDoubleClicked, this, [this] { DBO_TableList_DblClick(); });
    // Uses currentIndexChanged, which is emitted for changes made by code as well;
    // DBO_SSTab1_Click relies on that to load a table. Index -1, sent when a combo is cleared or
    // set to no choice, is dropped so that emptying a combo starts no reading.
    const auto onChoice = [this](const char* name, void (ObjectPaneCommands::*handler)()) {
        connect(&paneControl<QComboBox>(name), &QComboBox::currentIndexChanged, this, [this, handler](int index) {
            if (index >= 0) (this->*handler)();
        });
    };
    onChoice("DBO_TableCombo", &ObjectPaneCommands::DBO_TableCombo_Click);
    onChoice("DBO_IndexTableCombo", &ObjectPaneCommands::DBO_IndexTableCombo_Click);
    onChoice("DBO_IndexCombo", &ObjectPaneCommands::DBO_IndexCombo_Click);
    connect(&paneControl<QToolButton>("CmdMakeQuery"), &QToolButton::clicked, this, [this] { CmdMakeQuery_Click(); });
}

// Empties the pane before anything is read, so an empty, unknown or failing alias leaves no tables
// or connection data of the previous one on show.
void ObjectPaneCommands::DBO_AliasCombo_Click() {
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(&form_, nullptr);
    for (const char* name : {"DBO_TableList", "DBO_ColumnList", "DBO_IndexColumnList"})
        paneControl<QListWidget>(name).clear();
    for (const char* name : {"DBO_TableCombo", "DBO_IndexTableCombo", "DBO_IndexCombo"})
        paneControl<QComboBox>(name).clear();
    for (const char* name : {"DBO_AliasText", "DBO_DsnText", "DBO_DatabaseText", "DBO_DbmsText", "DBO_IndexPropText",
                             "txtZelkChannelType"})
        paneControl<QLineEdit>(name).clear();
    // The alias box already shows the new name here. A quote character kept from the former alias
    // would be used for the new alias's tables, so it has to go before a name is quoted again.
    paneQuoteChar_.reset();
    paneDbms_.clear();
    form_.ChosenTable.clear();
    paneControl<QToolButton>("CmdMakeQuery").setEnabled(false);
    try {
        const std::string aliasName = chosenAliasName();
        if (aliasName.empty()) return;
        // Saved before the engine is asked, so the alias is remembered even when reading it fails.
        context_.settings().setLastAlias(QString::fromStdString(aliasName));
        zelk::ITarnwick& engine = context_.requireEngine();
        // The alias object is used inside the call and its facts come out as strings. An alias
        // that the engine does not find gives nullopt, and the pane stays empty.
        const std::optional<AliasFacts> facts =
            context_.engineCall().run(&form_, "Reading the alias " + qt(aliasName), [&]() -> std::optional<AliasFacts> {
                auto alias = engine.GetDbAlias(aliasName);
                if (!alias) return std::nullopt;
                return AliasFacts{alias->name(), alias->DSN(), alias->database(), dbProperty(*alias, "DBMS Name"),
                                  dbProperty(*alias, "ZELK_CHANNEL_TYPE")};
            });
        if (!facts) return;
        // Read before the first text box is set: if this throws, the connection page stays empty
        // and is not left half filled.
        const auto tableNames = context_.tableCache().GetCachedTables(aliasName);
        paneControl<QLineEdit>("DBO_AliasText").setText(qt(facts->name));
        paneControl<QLineEdit>("DBO_DsnText").setText(qt(facts->dsn));
        paneControl<QLineEdit>("DBO_DatabaseText").setText(qt(facts->database));
        paneControl<QLineEdit>("DBO_DbmsText").setText(qt(facts->dbms));
        paneControl<QLineEdit>("txtZelkChannelType").setText(qt(facts->channelType));
        // Must be set by the time the user picks one of the tables listed next, because
        // quotedTableName passes it on. FillTableLists blocks the signals, so filling itself
        // quotes nothing.
        paneDbms_ = facts->dbms;
        if (tableNames) FillTableLists(pane_, *tableNames);
    } catch (const std::exception&) {
        // The busy pointer is taken back before the message waits for the user.
        busy.TurnOff();
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// Carries the table chosen on the first page over to the combo of the column or index page. With
// no table chosen there, the combos keep what they show.
void ObjectPaneCommands::DBO_SSTab1_Click() {
    const int tab = paneControl<QTabWidget>("DBO_SSTab1").currentIndex();
    paneControl<QToolButton>("CmdMakeQuery").setVisible(tab == TableTab);
    if (tab != ColumnTab && tab != IndexTab) return;
    const QListWidgetItem* chosen = paneControl<QListWidget>("DBO_TableList").currentItem();
    if (!chosen) return;
    auto& combo = paneControl<QComboBox>(tab == ColumnTab ? "DBO_TableCombo" : "DBO_IndexTableCombo");
    // Case counts, since a database may hold two tables whose names differ in nothing else.
    const int entry = combo.findText(chosen->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Setting a combo to the entry it already shows emits no signal. With the combo at -1 and the
    // table at entry 3, setCurrentIndex runs the handler and nothing more is needed; on a second
    // visit the combo is already at 3, so the column page is read again by the direct call below.
    // This keeps the columns from being read twice on one visit.
    const bool loadsItself = entry >= 0 && entry != combo.currentIndex();
    if (entry >= 0) combo.setCurrentIndex(entry);  // a new entry runs the combo's handler
    if (tab == ColumnTab && !loadsItself) DBO_TableCombo_Click();
}

void ObjectPaneCommands::DBO_TableList_Click() {
    const auto& tables = paneControl<QListWidget>("DBO_TableList");
    const QListWidgetItem* chosen = tables.currentItem();
    paneControl<QToolButton>("CmdMakeQuery").setEnabled(chosen != nullptr);
    // Emptied before the name is quoted, so a failure leaves it empty; DBO_TableList_DblClick
    // takes that as its sign to stop.
    form_.ChosenTable.clear();
    if (tables.count() == 0 || !chosen) return;
    try {
        // For alias Sales the result is "[Sales]." followed by the table name as QuoteIdentifier
        // returns it; the alias is put in brackets and is not quoted.
        form_.ChosenTable = "[" + chosenAliasName() + "]." + quotedTableName(text(chosen->text()));
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// Works the chosen name out afresh through the click handler, then builds the SELECT, puts it into
// the query box and triggers the execute action. Without an action named mnuExecute the statement
// just stays in the box.
void ObjectPaneCommands::DBO_TableList_DblClick() {
    if (paneControl<QListWidget>("DBO_TableList").count() == 0) return;
    try {
        DBO_TableList_Click();
        if (form_.ChosenTable.empty()) return;  // the click told why
        automation::Collection longColumns;
        // The channel type comes from the text box that DBO_AliasCombo_Click filled, so that box
        // serves as state and not just as display.
        const std::string statement =
            MakeSelectQuery(form_.ChosenTable, text(paneControl<QLineEdit>("txtZelkChannelType").text()), &longColumns);
        // Told before the statement is executed, so the user knows why columns will be absent from
        // the result.
        if (!longColumns.empty()) context_.userInterface().message(LongColumnsMessage(longColumns));
        form_.txtQuery().setPlainText(qt(statement));
        if (auto* execute = form_.findChild<QAction*>("mnuExecute")) execute->trigger();
        // Set after the trigger, so the table name replaces what the panel showed until then.
        form_.StatusPanel("ResCount").setText(qt(form_.ChosenTable));
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// Differs from the double-click: long columns stay in the statement, it is not executed, and
// ChosenTable is left alone. The argument is never empty, so doSelectQuery writes to the query box
// and not to the clipboard.
void ObjectPaneCommands::CmdMakeQuery_Click() {
    const QListWidgetItem* chosen = paneControl<QListWidget>("DBO_TableList").currentItem();
    if (!chosen) return;
    try {
        doSelectQuery("[" + chosenAliasName() + "]." + quotedTableName(text(chosen->text())));
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// Take columns id, memo (adLongVarWChar) and pic (long binary), with longColumns given. Channel
// type "IS_JET" lists id and memo and puts pic into longColumns; an empty type lists id alone and
// puts both others there. The order of the probed fields is kept.
std::string ObjectPaneCommands::MakeSelectQuery(const std::string& table, const std::string& channelType,
                                                automation::Collection* longColumns) {
    zelk::ITarnwick& engine = context_.requireEngine();
    const ColumnProbe probe = context_.engineCall().run(&form_, "Reading the columns of " + qt(table), [&] {
        return probeColumns(engine, table, "SELECT * FROM " + table + " WHERE 1=2");
    });
    std::vector<std::string> listed;
    for (const ado::FieldInfo& field : probe.fields) {
        std::string name = QuoteIdentifier(field.name, probe.quoteChar, probe.dbms);
        // A null longColumns switches the sorting out off, so long columns are listed like the
        // rest. Names put into the collection are already quoted, as they would stand in the
        // statement.
        if (longColumns && field.isLong() && !keepsLongText(channelType, field))
            longColumns->add(automation::Variant(name));
        else
            listed.push_back(std::move(name));
    }
    return "SELECT " + automation::Join(listed, ", ") + " FROM " + table;
}

void ObjectPaneCommands::doSelectQuery(const std::string& table) {
    try {
        // The empty channel type has no effect here, because keepsLongText is not asked when
        // longColumns is null.
        const std::string statement = MakeSelectQuery(table.empty() ? form_.ChosenTable : table, "", nullptr);
        if (table.empty())
            QGuiApplication::clipboard()->setText(qt(statement));
        else
            form_.txtQuery().setPlainText(qt(statement));
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// Compares the items one by one and stops at the first match. Without respectCase both sides are
// upper-cased, so "Id" matches "ID"; an empty collection gives false.
bool ObjectPaneCommands::IsInList(const std::string& name, const automation::Collection& names, bool respectCase) {
    for (const automation::Variant& item : names) {
        const std::string listed = item.toString();
        if (respectCase ? listed == name : automation::UCase(listed) == automation::UCase(name)) return true;
    }
    return false;
}

// Runs from the combo's own signal and directly from DBO_SSTab1_Click, which may call it with no
// alias or no table chosen; hence both checks.
void ObjectPaneCommands::DBO_TableCombo_Click() {
    HourGlassOn2 busy(context_.screenPointer());
    busy.SetForm(&form_, nullptr);
    try {
        const std::string aliasName = chosenAliasName();
        if (aliasName.empty()) {
            busy.TurnOff();
            context_.userInterface().message(kChooseAliasFirst);
            return;
        }
        const auto& combo = paneControl<QComboBox>("DBO_TableCombo");
        if (combo.currentIndex() < 0) return;
        auto& columns = paneControl<QListWidget>("DBO_ColumnList");
        // Cleared before the reading, so a failure does not leave another table's columns under
        // this table's name.
        columns.clear();
        const std::string table = "[" + aliasName + "]." + quotedTableName(text(combo.currentText()));
        zelk::ITarnwick& engine = context_.requireEngine();
        // Columns and key are read in one engine call and come back as a pair, so the list is
        // filled once both are known. The key lookup gets its own copy of the table name.
        const auto [probe, keys] = context_.engineCall().run(&form_, "Reading the columns of " + qt(table), [&] {
            ColumnProbe fields = probeColumns(engine, table, "select * from " + table + " where 1=2");
            std::string keyTable = table;
            return std::make_pair(std::move(fields), engine.GetTablePrimaryKey(keyTable));
        });
        // Field names and key names come from two separate queries and may differ in case, so case
        // is ignored. A null key collection marks no column.
        for (const ado::FieldInfo& field : probe.fields)
            columns.addItem(qt(ColumnEntry(field.name, keys && IsInList(field.name, *keys, false))));
    } catch (const std::exception&) {
        busy.TurnOff();
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

void ObjectPaneCommands::DBO_IndexTableCombo_Click() {
    try {
        paneControl<QListWidget>("DBO_IndexColumnList").clear();
        const std::string aliasName = chosenAliasName();
        if (aliasName.empty()) {
            context_.userInterface().message(kChooseAliasFirst);
            return;
        }
        const auto& combo = paneControl<QComboBox>("DBO_IndexTableCombo");
        if (combo.currentIndex() < 0) return;
        // The bare name, with neither alias prefix nor quotes, because the alias object itself is
        // asked and not an SQL statement.
        const std::string table = automation::Trim(text(combo.currentText()));
        zelk::ITarnwick& engine = context_.requireEngine();
        const auto entries = context_.engineCall().run(&form_, "Reading the indexes of " + qt(table),
                                                       [&]() -> std::shared_ptr<automation::Collection> {
                                                           auto alias = engine.GetDbAlias(aliasName);
                                                           return alias ? alias->GetTableIndexes(table) : nullptr;
                                                       });
        auto& indexes = paneControl<QComboBox>("DBO_IndexCombo");
        {
            const QSignalBlocker quiet(indexes);  // the list is refilled, no index chosen
            indexes.clear();
        }
        if (!form_.IndexPropertyCol) form_.IndexPropertyCol = std::make_shared<automation::Collection>();
        // Emptied in place and not replaced, so whoever shares this collection sees the new
        // table's kinds.
        form_.IndexPropertyCol->clear();
        if (entries) {
            // Qt makes the first item added to an empty combo the current one. Unblocked, that
            // would run DBO_IndexCombo_Click for an index that nobody chose; setting -1 below then
            // undoes the choice.
            const QSignalBlocker quiet(indexes);
            for (const automation::Variant& entry : *entries) {
                const IndexEntry index = ParseIndexEntry(entry.toString());
                // The name is the key, and a key can be added just once. If an index name comes
                // twice, the first flag is kept.
                if (!form_.IndexPropertyCol->contains(index.name))
                    form_.IndexPropertyCol->add(automation::Variant(index.flag), index.name);
                indexes.addItem(qt(index.name));
            }
            indexes.setCurrentIndex(-1);
        }
        paneControl<QLineEdit>("DBO_IndexPropText").clear();
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// Shows the kind from the flags that DBO_IndexTableCombo_Click stored, which needs no engine call,
// and then asks the alias for the index's columns. The kind is therefore on show even if reading
// the columns fails.
void ObjectPaneCommands::DBO_IndexCombo_Click() {
    try {
        const std::string aliasName = chosenAliasName();
        if (aliasName.empty()) {
            context_.userInterface().message(kChooseAliasFirst);
            return;
        }
        const auto& tableCombo = paneControl<QComboBox>("DBO_IndexTableCombo");
        const auto& indexCombo = paneControl<QComboBox>("DBO_IndexCombo");
        if (tableCombo.currentIndex() < 0 || indexCombo.currentIndex() < 0) return;
        std::string index = automation::Trim(text(indexCombo.currentText()));
        // Asks contains first, so an index without a stored flag gets an empty kind text.
        const std::string flag = form_.IndexPropertyCol && form_.IndexPropertyCol->contains(index)
                                     ? form_.IndexPropertyCol->item(index).toString()
                                     : std::string();
        paneControl<QLineEdit>("DBO_IndexPropText").setText(qt(IndexKindText(flag)));
        const std::string table = automation::Trim(text(tableCombo.currentText()));
        zelk::ITarnwick& engine = context_.requireEngine();
        const auto columns = context_.engineCall().run(
            &form_, "Reading the columns of " + qt(index), [&]() -> std::shared_ptr<automation::Collection> {
                auto alias = engine.GetDbAlias(aliasName);
                return alias ? alias->GetIndexColumns(table, index) : nullptr;
            });
        if (!columns) return;
        auto& list = paneControl<QListWidget>("DBO_IndexColumnList");
        list.clear();
        for (const automation::Variant& column : *columns) list.addItem(qt(automation::Trim(column.toString())));
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

}  // namespace tarnwick
