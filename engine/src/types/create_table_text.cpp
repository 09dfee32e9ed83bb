/*
 * Builds a Create Table statement from the fields of a recordset. For each field BuildCreateTable
 * writes the name, bare or quoted, then the type that ChooseTargetType finds, then the null rule.
 * The type search may rewrite the SourceColumn it gets, so each field has a fresh one.
 */
#include "types/create_table_text.h"

#include "ado/recordset.h"
#include "zelk/sql_char_classes.h"

#include "jet/text_file_format.h"
#include "sqltext/identifiers.h"

namespace zelk {
namespace {

constexpr std::int32_t kWidestNumericPrecision = 28;

bool mayHoldNull(const ado::Field& field) {
    return (field.attributes() & (ado::adFldIsNullable | ado::adFldMayBeNull)) != 0;
}

}  // namespace

void AppendColumnName(std::string& out, const std::string& name, const ColumnNameQuoting& quoting) {
    const bool bare = !quoting.quoteAll && IsPlainIdentifier(name) &&
                      sqltext::quoteNameWhenNeeded(name, std::string(1, quoting.identifierQuote), quoting.kind) == name;
    if (bare)
        out += name;
    else
        jet::appendQuoted(out, name, quoting.identifierQuote);
}

SourceColumn SourceColumnOf(const ado::Field& field) {
    SourceColumn column;
    column.adoType = static_cast<std::int16_t>(field.type());
    column.size = field.definedSize();
    column.scale = field.numericScale();
    column.precision = field.precision();
    // adNumeric gets 28 whatever the field reports, so 10 becomes 28 too; adDecimal keeps 10 and
    // is cut only from 29 up.
    if (field.type() == ado::adNumeric ||
        (field.type() == ado::adDecimal && column.precision > kWidestNumericPrecision))
        column.precision = kWidestNumericPrecision;
    column.attributes = field.attributes();
    return column;
}

bool IsPlainIdentifier(const std::string& name) {
    if (name.empty() || isDigitChar(name.front())) return false;
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // count as ASCII.
    for (char c : name)
        if (!isIdentChar(c) && static_cast<unsigned char>(c) < 0x80) return false;
    return true;
}

std::string BuildCreateTable(ado::Recordset& rst, const ProviderTypeList& types, const std::string& name,
                             const std::vector<std::int16_t>* notNullFlags, const ColumnNameQuoting& quoting) {
    std::string text = "Create Table " + name + " (";
    const auto& fields = rst.fields();
    for (std::size_t i = 0; i < fields.count(); ++i) {
        const ado::Field& field = fields.item(i);
        if (i) text += ", ";
        AppendColumnName(text, field.name(), quoting);
        SourceColumn column = SourceColumnOf(field);
        text += " " + ChooseTargetType(types, column);
        // Flags, when given, replace the field's own attributes: a field beyond the end of the
        // vector stays nullable, as does one whose flag is not 1.
        const bool notNull = notNullFlags ? i < notNullFlags->size() && (*notNullFlags)[i] == 1 : !mayHoldNull(field);
        if (notNull) text += " NOT NULL ";
    }
    return text + ")";
}

}  // namespace zelk
