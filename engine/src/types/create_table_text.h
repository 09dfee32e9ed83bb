#pragma once
// The CREATE TABLE statement that makes, on a target database, a table for the fields of a
// recordset, each column of the type the target offers for the field (ChooseTargetType).

#include "types/target_type_choice.h"

#include "sqltext/dbms_kind.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ado {
class Field;
class Recordset;
}  // namespace ado

namespace zelk {

struct ColumnNameQuoting {
    // The target's quote for names that are no plain identifiers: a name that could change
    // the statement is never written bare.
    char identifierQuote = '"';
    bool quoteAll = false;  // every name between identifierQuote
    // The target's kind: names that it would fold or read as keywords are quoted too (a name
    // with capitals on PostgreSQL keeps its case).
    sqltext::DbmsKind kind = sqltext::DbmsKind::Other;
};

// The field as the type choice reads it: the widest numeric precision (28) for a numeric
// field and for a decimal one above it.
SourceColumn SourceColumnOf(const ado::Field& field);

// "Create Table " + name + " (" + column definitions joined by ", " + ")"; a column is
// NOT NULL when its flag is 1, or without flags when its field may not hold Null.
std::string BuildCreateTable(ado::Recordset& rst, const ProviderTypeList& types, const std::string& name,
                             const std::vector<std::int16_t>* notNullFlags, const ColumnNameQuoting& quoting);

// The column name as the CREATE TABLE text writes it under the quoting.
void AppendColumnName(std::string& out, const std::string& name, const ColumnNameQuoting& quoting);

// Whether the name can be written bare: letters (any non-ASCII character counts as one),
// digits and "_", not starting with a digit.
bool IsPlainIdentifier(const std::string& name);

}  // namespace zelk
