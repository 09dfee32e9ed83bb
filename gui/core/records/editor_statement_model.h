#pragma once
// What the record editor writes back: the fields of the current record with their loaded and
// edited values, and the UPDATE, DELETE or INSERT statement built from them. The window keeps
// its field grid and this model in step; the model holds no Qt type.

#include "automation/collection.h"
#include "automation/variant.h"
#include "sqltext/literals.h"

#include <memory>
#include <string>
#include <vector>

namespace ado {
class Recordset;
}

namespace tarnwick {

enum class QueryType { None, Update, Delete, Insert };

// One field of the record (long fields have none).
struct EditorRow {
    std::string name;
    std::string value;        // the text now shown
    std::string loadedValue;  // the text as the record was loaded
    bool loadedNull = true;   // the loaded value was NULL (or there was no record)
    // The value as it was read, which the statement writes while the text shown is the loaded
    // one: a moment to the microsecond and a real number whole, where the text shows less.
    automation::Variant loaded;
    std::string typeText;  // DescribeField's text
    bool checked = false;  // picked for "Define Restriction"
};

// The fixed parts of the statements of one table, made once per editor.
struct StatementTemplates {
    std::string updateTemplate;  // "UPDATE t SET ? WHERE ?"
    std::string updateHead;      // "UPDATE t SET "
    std::string whereWord;       // " WHERE "
    std::string deleteHead;      // "DELETE FROM t WHERE "
    std::string insertHead;      // "INSERT INTO t( f1, f2 ) VALUES( "
    std::string insertTail;      // " )"
};

// What the statements are written for: the alias's DBMS name, how its session reads literals,
// and the quote of its names.
struct StatementTarget {
    std::string dbmsName;
    sqltext::LiteralRules rules;
    std::string identifierQuote = "\"";

    // For a DBMS name, its server's default literal rules and the double quote.
    static StatementTarget of(const std::string& dbmsName);
};

// The field names quoted where the target needs it (a blank, a quote, a reserved word, or a
// capital on PostgreSQL); the table as the result's query names it, which the server read.
StatementTemplates BuildStatementTemplates(const std::string& table, const std::vector<std::string>& fieldNames,
                                           const StatementTarget& target);

class EditorStatementModel {
public:
    EditorStatementModel(std::string table, StatementTarget target,
                         std::shared_ptr<const automation::Collection> keyFields);

    // Rows from the recordset's fields that are not long, with the current record's values
    // (empty ones when the recordset has no current record); the templates follow the fields.
    void loadRecord(ado::Recordset& recordset);
    // The values now shown become the loaded ones (after a statement ran); a value the user
    // typed is then written as typed.
    void resetLoadedValues();

    std::vector<EditorRow>& rows() { return rows_; }
    const std::vector<EditorRow>& rows() const { return rows_; }
    const StatementTemplates& templates() const { return templates_; }

    QueryType queryType() const { return queryType_; }
    // Insert clears and disables "Define Restriction".
    void setQueryType(QueryType type);
    bool defineRestriction() const { return defineRestriction_; }
    void setDefineRestriction(bool on);

    // The row's name is one of the key fields (without regard to case).
    bool isKeyRow(std::size_t row) const;
    // The value differs from the loaded one, a blank value (blanks only) counting as none.
    bool isChanged(std::size_t row) const;

    // The statement of the chosen query type ("" for none). Every value that goes in is checked
    // by its type; a bad one raises the literal's error and nothing is built. The restriction
    // names each key row (or each checked row) with its value as loaded, "name IS NULL" for a
    // NULL, so the statement finds the row that was read even when that value was edited. A
    // value still showing its loaded text goes in as it was read.
    std::string BuildStatement() const;

    // The fields that a refused statement's error speaks of, among those whose values it
    // writes: one the error names in quotes (MariaDB's "Data truncated for column 'flag'"), a
    // value longer than its field's size, or one the error quotes. The server does not always
    // name the column (PostgreSQL's "value too long for type character varying(40)").
    std::vector<std::string> ColumnsOfFailure(const std::string& errorText) const;

private:
    bool writesValueOf(std::size_t row) const;
    std::string literalOf(const EditorRow& row, const std::string& value) const;
    std::string nameOf(const EditorRow& row) const;
    std::string restriction() const;
    std::string setList() const;
    std::string insertValues() const;

    std::string table_;
    StatementTarget target_;
    std::shared_ptr<const automation::Collection> keyFields_;
    std::vector<EditorRow> rows_;
    StatementTemplates templates_;
    QueryType queryType_ = QueryType::None;
    bool defineRestriction_ = false;
};

// The status line's date hint after a failed rebuild: "Date Time: " and DetectDatePattern when
// the error text speaks of a date, else "".
std::string DateHintFor(const std::string& errorText);

}  // namespace tarnwick
