/*
 * Opens a catalogue rowset on an ADO connection and traces the request and its outcome. OpenSchema
 * turns a failure into a null recordset, which the caller must test for; the other functions make
 * the trace text.
 */
#include "dbwindow/schema_rowsets.h"

#include "common/framework/debug_trace.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"

#include <array>
#include <utility>

namespace tarnwick {
namespace {

// The trace names every kind ADO has that the window may ask for; the data-access layer serves
// all of them but the table constraints.
constexpr std::int16_t kSchemaTableConstraints = 10;

constexpr std::array<std::pair<std::int16_t, const char*>, 12> kSchemaNames{{
    {ado::adSchemaCatalogs, "adSchemaCatalogs"},
    {ado::adSchemaColumns, "adSchemaColumns"},
    {kSchemaTableConstraints, "adSchemaTableConstraints"},
    {ado::adSchemaIndexes, "adSchemaIndexes"},
    {ado::adSchemaProcedures, "adSchemaProcedures"},
    {ado::adSchemaSchemata, "adSchemaSchemata"},
    {ado::adSchemaTables, "adSchemaTables"},
    {ado::adSchemaProviderTypes, "adSchemaProviderTypes"},
    {ado::adSchemaViews, "adSchemaViews"},
    {ado::adSchemaProcedureParameters, "adSchemaProcedureParameters"},
    {ado::adSchemaForeignKeys, "adSchemaForeignKeys"},
    {ado::adSchemaPrimaryKeys, "adSchemaPrimaryKeys"},
}};

void traceLine(DebugTrace& trace, const std::string& text) noexcept {
    try {
        trace.WriteTraceLine(text);
    } catch (...) {
        // the trace is a help, never the reason a catalogue read fails
    }
}

}  // namespace

// A kind that is not in the table gives "", and the trace then reads "OpenSchema()".
std::string SchemaCodeString(std::int16_t kind) {
    for (const auto& [code, name] : kSchemaNames)
        if (code == kind) return name;
    return {};
}

// An empty first value followed by dbo and orders reads "Array(Empty, dbo, orders)"; texts are not
// quoted.
std::string SchemaConditionStr(const Restrictions& restrictions) {
    std::string text = "Array(";
    for (std::size_t i = 0; i < restrictions.size(); ++i) {
        if (i > 0) text += ", ";
        text += restrictions[i].isEmpty() ? std::string("Empty") : restrictions[i].textOrEmpty();
    }
    return text + ")";
}

std::shared_ptr<ado::Recordset> OpenSchema(DebugTrace& trace, ado::Connection& con, std::int16_t kind,
                                           const std::optional<Restrictions>& restrictions, bool access) {
    if (restrictions)
        traceLine(trace, "OpenSchema(" + SchemaCodeString(kind) + "," + SchemaConditionStr(*restrictions) + ")");
    else
        traceLine(trace, "OpenSchema(" + SchemaCodeString(kind) + ")");
    try {
        Restrictions given = restrictions.value_or(Restrictions{});
        // For Access the first restriction is blanked in the copy, so the caller's list is
        // unchanged and the trace above shows it as given. The empty test guards the access to
        // element 0.
        if (access && !given.empty()) given[0] = automation::Variant();
        auto rowset = con.openSchema(static_cast<ado::SchemaEnum>(kind), given);
        // This runs inside the try, so if traceLine let an exception out, a rowset that was opened
        // would be reported as failed.
        traceLine(trace, "OpenSchema ok");
        return rowset;
    } catch (const std::exception&) {
        // The reason for the failure is not traced or passed on.
        traceLine(trace, "OpenSchema failed");
        return nullptr;
    }
}

}  // namespace tarnwick
