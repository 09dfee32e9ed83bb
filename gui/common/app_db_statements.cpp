/*
 * Runs single statements against the application database. A statement loses its alias prefixes,
 * becomes a command on the context's application-database connection and executes inside the
 * context's engine call with the given values as its parameters. The single-value reader builds on
 * the row reader and takes the first field. Recordsets are closed before the functions return, so
 * a caller gets only values and holds no open rows.
 */
#include "common/app_db_statements.h"

#include "common/ado_helpers.h"
#include "common/program_context.h"

#include "ado/ado_error.h"
#include "zelk/sql_alias_prefixes.h"

namespace tarnwick {
namespace {

constexpr const char* kAppDbAlias = "zelk_default_dbalias";

// The statement without its application-database prefixes, as a command on ZelkCon.
std::shared_ptr<ado::Command> appDbCommand(ProgramContext& context, std::string statement) {
    // Called only for its effect on the text. It has to run before the removal, because the alias
    // constant is spelled in lower case.
    zelk::CollectAliasReferences(statement);  // writes the references in lower case
    zelk::RemoveAliasReferences(statement, kAppDbAlias);
    return TextCommand(context.requireAppDbConnection(), statement);
}

}  // namespace

std::vector<automation::Variant> ReadAppDbRow(ProgramContext& context, QWidget* owner, std::string statement,
                                              const std::vector<automation::Variant>& values) {
    auto command = appDbCommand(context, std::move(statement));
    return context.engineCall().run(owner, "Reading the application database", [&] {
        std::shared_ptr<ado::Recordset> rows = command->execute(nullptr, values);
        RaiseIfClosed(rows, "The statement returned no records.");
        std::vector<automation::Variant> row;
        try {
            // Only the first record is read. A result without records is no error here and leaves
            // the row empty.
            if (!rows->eof())
                for (std::size_t i = 0; i < rows->fields().count(); ++i) row.push_back(rows->fields().item(i).value());
        } catch (...) {
            // A field that cannot be read must not leave the recordset open; the error then goes
            // on to the caller unchanged.
            CloseAdoObject(rows);
            throw;
        }
        CloseAdoObject(rows);
        return row;
    });
}

automation::Variant ReadAppDbValue(ProgramContext& context, QWidget* owner, std::string statement,
                                   const std::vector<automation::Variant>& values) {
    std::vector<automation::Variant> row = ReadAppDbRow(context, owner, std::move(statement), values);
    // An empty row has no front element to take, so a statement that finds nothing raises an error
    // instead of giving an empty value.
    if (row.empty()) ado::raiseRecordsetError(ado::error::adErrNoCurrentRecord);
    return std::move(row.front());
}

std::int64_t WriteAppDb(ProgramContext& context, QWidget* owner, std::string statement,
                        const std::vector<automation::Variant>& values) {
    auto command = appDbCommand(context, std::move(statement));
    return context.engineCall().run(owner, "Writing to the application database", [&] {
        std::int64_t affected = 0;
        std::shared_ptr<ado::Recordset> rows = command->execute(&affected, values);
        CloseAdoObject(rows);
        return affected;
    });
}

}  // namespace tarnwick
