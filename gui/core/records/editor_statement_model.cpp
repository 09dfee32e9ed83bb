/*
 * Keeps the current record as rows of text and turns the user's edits into one UPDATE, DELETE or
 * INSERT. loadRecord has to come before BuildStatement, since it fills both the rows and the
 * statement templates. Conditions are made from the loaded values and assignments from the shown
 * ones, so an edited key still finds its old row. After a statement has run, resetLoadedValues
 * makes the shown values the new starting point. After a refusal, ColumnsOfFailure looks only at
 * the rows whose values the statement writes.
 */
#include "core/records/editor_statement_model.h"

#include "common/helpers/date_time_patterns.h"
#include "common/helpers/sql_text_helpers.h"
#include "core/records/result_helpers.h"
#include "core/records/value_literals.h"

#include "ado/recordset.h"
#include "ado/value_text.h"
#include "automation/vb_text.h"

#include <cstdlib>

namespace tarnwick {
namespace {

bool isBlank(const std::string& text) { return automation::trimView(text).empty(); }

std::string joined(const std::vector<std::string>& items, const char* separator) {
    return automation::Join(items, separator);
}

}  // namespace

StatementTarget StatementTarget::of(const std::string& dbmsName) {
    return {dbmsName, sqltext::literalRulesOf(sqltext::dbmsKindOf(dbmsName)), "\""};
}

StatementTemplates BuildStatementTemplates(const std::string& table, const std::vector<std::string>& names,
                                           const StatementTarget& target) {
    std::vector<std::string> fieldNames;
    for (const std::string& name : names)
        fieldNames.push_back(QuoteIdentifier(name, target.identifierQuote, target.dbmsName));
    StatementTemplates pieces;
    pieces.updateTemplate = "UPDATE " + table + " SET ? WHERE ?";
    pieces.updateHead = "UPDATE " + table + " SET ";
    pieces.whereWord = " WHERE ";
    pieces.deleteHead = "DELETE FROM " + table + " WHERE ";
    pieces.insertHead = "INSERT INTO " + table + "(";
    // The first name follows a blank and the later ones a comma, so a and b give "INSERT INTO t(
    // a, b ) VALUES( ".
    for (std::size_t i = 0; i < fieldNames.size(); ++i) pieces.insertHead += (i ? ", " : " ") + fieldNames[i];
    pieces.insertHead += " ) VALUES( ";
    pieces.insertTail = " )";
    return pieces;
}

EditorStatementModel::EditorStatementModel(std::string table, StatementTarget target,
                                           std::shared_ptr<const automation::Collection> keyFields)
    : table_(std::move(table)), target_(std::move(target)), keyFields_(std::move(keyFields)) {
    // A null pointer becomes an empty collection, so isKeyRow can ask it without a check; no row
    // is then a key.
    if (!keyFields_) keyFields_ = std::make_shared<automation::Collection>();
}

void EditorStatementModel::loadRecord(ado::Recordset& recordset) {
    const bool empty = RecordsetIsEmpty(recordset) || recordset.bof() || recordset.eof();
    rows_.clear();
    std::vector<std::string> names;
    for (const ado::Field& field : recordset.fields()) {
        // Long fields get neither a row nor a name in the templates, so no statement built here
        // writes them.
        if ((field.attributes() & ado::adFldLong) != 0) continue;
        EditorRow row;
        row.name = field.name();
        row.typeText = DescribeField(field);
        // Without a current record the row keeps its defaults: empty texts and loadedNull true.
        if (!empty) {
            row.loaded = field.value();
            row.loadedNull = row.loaded.isNull();
            row.loadedValue = ado::displayText(row.loaded);
        }
        row.value = row.loadedValue;
        // The name has to be taken before the row is moved on the next line. Names and rows stay
        // in the same order, which the INSERT relies on to pair columns with values.
        names.push_back(row.name);
        rows_.push_back(std::move(row));
    }
    templates_ = BuildStatementTemplates(table_, names, target_);
}

void EditorStatementModel::resetLoadedValues() {
    for (EditorRow& row : rows_) {
        // An untouched row keeps the value as it was read, which may be more exact than its text;
        // rebuilding it from the text would lose that.
        if (row.value == row.loadedValue) continue;
        row.loadedValue = row.value;
        // A value cleared by the user becomes NULL here, so the next restriction on this row reads
        // IS NULL.
        row.loadedNull = row.value.empty();
        row.loaded = row.loadedNull ? automation::Variant::null() : automation::Variant(row.value);
    }
}

void EditorStatementModel::setQueryType(QueryType type) {
    queryType_ = type;
    // An INSERT has no condition. The flag is not set again when the type changes back.
    if (type == QueryType::Insert) defineRestriction_ = false;
}

void EditorStatementModel::setDefineRestriction(bool on) { defineRestriction_ = on && queryType_ != QueryType::Insert; }

bool EditorStatementModel::isKeyRow(std::size_t row) const { return keyFields_->contains(rows_.at(row).name); }

bool EditorStatementModel::isChanged(std::size_t index) const {
    const EditorRow& row = rows_.at(index);
    // Blank texts count as no value: loaded "" and shown "  " is no change, loaded "x" and shown
    // "" is one. Other texts are compared exactly, so "x" and "x " differ.
    if (!isBlank(row.value)) return isBlank(row.loadedValue) || row.loadedValue != row.value;
    return !isBlank(row.loadedValue);
}

bool EditorStatementModel::writesValueOf(std::size_t row) const {
    // An INSERT names every row in its head, so each must supply a value, changed or not.
    if (queryType_ == QueryType::Insert) return true;
    // While the key fields form the condition, an edited key is not written; with Define
    // Restriction on, it is written like any other changed field.
    return queryType_ == QueryType::Update && (defineRestriction_ || !isKeyRow(row)) && isChanged(row);
}

std::vector<std::string> EditorStatementModel::ColumnsOfFailure(const std::string& errorText) const {
    std::vector<std::string> columns;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const EditorRow& row = rows_[i];
        if (!writesValueOf(i) || row.value.empty()) continue;
        const std::size_t open = row.typeText.rfind('(');
        // The number after the last bracket is the size: "(40)" gives 40, as strtoul stops at the
        // closing bracket. Without a bracket the size is 0, which means no limit is tested.
        const std::size_t size =
            open == std::string::npos ? 0 : std::strtoul(row.typeText.c_str() + open + 1, nullptr, 10);
        const bool tooLong = size > 0 && automation::Len(row.value) > size;
        // The text must stand in quotes: 'flag' or "flag" matches, a bare flag in the sentence
        // does not. This keeps short values from matching by chance.
        const auto quotedInError = [&errorText](const std::string& text) {
            return errorText.find('"' + text + '"') != std::string::npos ||
                   errorText.find('\'' + text + '\'') != std::string::npos;
        };
        if (tooLong || quotedInError(row.name) || quotedInError(row.value)) columns.push_back(row.name);
    }
    return columns;
}

std::string EditorStatementModel::literalOf(const EditorRow& row, const std::string& value) const {
    // Equal texts mean that the user left the field alone, so the value as read is written with
    // its full precision. A loaded NULL does not take this way even if the texts match.
    const bool asRead = !row.loadedNull && value == row.loadedValue;
    return SqlLiteral(asRead ? row.loaded : automation::Variant(value), row.typeText, row.name, target_.rules);
}

std::string EditorStatementModel::nameOf(const EditorRow& row) const {
    return QuoteIdentifier(row.name, target_.identifierQuote, target_.dbmsName);
}

std::string EditorStatementModel::restriction() const {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const EditorRow& row = rows_[i];
        // With Define Restriction on, the checked rows form the condition and the keys have no
        // special part; otherwise the key rows do.
        if (defineRestriction_ ? !row.checked : !isKeyRow(i)) continue;
        if (row.loadedNull) {
            items.push_back(nameOf(row) + " IS NULL");
        } else if (row.loadedValue.empty()) {
            items.push_back(nameOf(row) + "=''");  // an empty text that is not NULL: only a text field holds one
        } else {
            // Uses the loaded value, not the shown one: a key loaded as 5 and edited to 6 is still
            // looked for as 5.
            items.push_back(RestrictionTerm(nameOf(row), row.loaded, row.typeText, row.name, target_.rules));
        }
    }
    return joined(items, " AND ");
}

std::string EditorStatementModel::setList() const {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!writesValueOf(i)) continue;
        items.push_back(nameOf(rows_[i]) + "=" + literalOf(rows_[i], rows_[i].value));
    }
    return joined(items, ", ");
}

std::string EditorStatementModel::insertValues() const {
    std::vector<std::string> literals;
    // Goes through the rows in the order of the names in insertHead, so the number and order of
    // values match the columns.
    for (const EditorRow& row : rows_) literals.push_back(literalOf(row, row.value));
    return joined(literals, ", ");
}

std::string EditorStatementModel::BuildStatement() const {
    std::string statement;
    switch (queryType_) {
    case QueryType::None: return {};
    case QueryType::Insert: return templates_.insertHead + insertValues() + templates_.insertTail;
    case QueryType::Update: {
        const std::string where = restriction();
        statement = templates_.updateHead + setList() + templates_.whereWord + where;
        break;
    }
    case QueryType::Delete: statement = templates_.deleteHead + restriction(); break;
    }
    // With no restriction the text ends in " WHERE ". Trim removes the last blank, and the six
    // characters left over are cut: "UPDATE t SET a=1 WHERE " becomes "UPDATE t SET a=1", without
    // a condition. The size test keeps the subtraction from wrapping on a short text.
    statement = automation::Trim(statement);
    if (statement.size() >= 6 && automation::UCase(statement.substr(statement.size() - 6)) == " WHERE")
        statement.resize(statement.size() - 6);
    return statement;
}

std::string DateHintFor(const std::string& errorText) {
    // InStr counts from 1, so 0 means not found; the text comparison ignores letter case.
    if (automation::InStr(errorText, "Date", automation::CompareMethod::Text) == 0) return {};
    return "Date Time: " + DetectDatePattern();
}

}  // namespace tarnwick
