#pragma once
// The shape of each schema rowset (ADO's column names and types) and the restrictions that
// OpenSchema applies to its rows, shared by all providers.

#include "provider.h"

#include <string_view>
#include <vector>

namespace ado {

// An empty rowset of the kind's columns; raises adErrFeatureNotAvailable for other kinds.
Rowset emptySchemaRowset(SchemaEnum kind);
// The same with only the named columns of the kind, in the kind's order.
Rowset emptySchemaRowset(SchemaEnum kind, const std::vector<std::string_view>& only);

// The columns of the columns rowset that name a column and place it: all that a reader of
// every table's column names reads (and every column that a restriction of the kind matches).
const std::vector<std::string_view>& columnNameFields();

// Sets a column of a row by its name (the column must be one of the rowset's).
class SchemaRows {
public:
    explicit SchemaRows(SchemaEnum kind);
    // Rows of only the named columns of the kind (a catalogue read for a few of its fields).
    SchemaRows(SchemaEnum kind, const std::vector<std::string_view>& only);
    // Starts a new row of Nulls.
    SchemaRows& add();
    SchemaRows& set(std::string_view column, automation::Variant value);
    // The same by the column's place (see column), for rows set by the thousand.
    std::size_t column(std::string_view name) const;
    SchemaRows& set(std::size_t column, automation::Variant value);
    // The rows, packed, with text sizes that hold them.
    Rowset take();

private:
    void packRow();

    Rowset rowset_;
    // The row being set: a catalogue's rows set most of their many columns Null, and are packed
    // as the next one starts (a schema of ten thousand tables lists its columns in a few MB).
    RowValues row_;
    bool settingRow_ = false;
    std::vector<std::size_t> longest_;  // the longest text or bytes of each column so far
    // The fields as the rows are packed: their sizes are fitted to the values at the end.
    std::vector<FieldInfo> unbounded_;
};

// Keeps the rows that match every restriction that is neither Empty nor Null: texts compare
// exactly, as the catalogue holds them, or without regard to ASCII case where the database's
// statements compare names so.
void applyRestrictions(SchemaEnum kind, Rowset& rowset, const std::vector<automation::Variant>& restrictions,
                       bool namesIgnoreCase = false);

// The text of a restriction, or nothing when it does not restrict.
std::optional<std::string> restrictionText(const std::vector<automation::Variant>& restrictions, std::size_t index);

}  // namespace ado
