#include "common/store/app_db_statements.h"

#include "common/framework/program_context.h"
#include "common/store/ado_helpers.h"

#include "ado/ado_error.h"
#include "zelk/sql_alias_prefixes.h"

namespace tarnwick {
namespace {

constexpr const char* kAppDbAlias = "zelk_default_dbalias";

// The statement without its application-database prefixes, as a command on ZelkCon.
std::shared_ptr<ado::Command> appDbCommand(ProgramContext& context, std::string statement) {
    zelk::CollectAliasReferences(statement);  // writes the references in lower case
    zelk::RemoveAliasReferences(statement, kAppDbAlias);
    return TextCommand(context.requireAppDbConnection(), statement);
}

std::int64_t executeWrite(ado::Command& command, const std::vector<automation::Variant>& values) {
    std::int64_t affected = 0;
    std::shared_ptr<ado::Recordset> rows = command.execute(&affected, values);
    CloseAdoObject(rows);
    return affected;
}

// The failure that ends a transaction is the one the caller must see, not a failing rollback's.
void rollBackQuietly(ado::Connection& connection) noexcept {
    try {
        connection.rollbackTrans();
    } catch (...) {
        // the failure that ended the transaction is the one reported
    }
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
            if (!rows->eof())
                for (std::size_t i = 0; i < rows->fields().count(); ++i) row.push_back(rows->fields().item(i).value());
        } catch (...) {  // any failure is raised again after this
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
    if (row.empty()) ado::raiseRecordsetError(ado::error::adErrNoCurrentRecord);
    return std::move(row.front());
}

std::int64_t WriteAppDb(ProgramContext& context, QWidget* owner, std::string statement,
                        const std::vector<automation::Variant>& values) {
    auto command = appDbCommand(context, std::move(statement));
    return context.engineCall().run(owner, "Writing to the application database",
                                    [&] { return executeWrite(*command, values); });
}

std::shared_ptr<ado::Recordset> ReadAppDbRows(ProgramContext& context, QWidget* owner, std::string statement,
                                              const std::vector<automation::Variant>& values) {
    auto command = appDbCommand(context, std::move(statement));
    return context.engineCall().run(owner, "Reading the application database", [&] {
        std::shared_ptr<ado::Recordset> rows = command->execute(nullptr, values);
        RaiseIfClosed(rows, "The statement returned no records.");
        return rows;
    });
}

std::vector<std::int64_t> WriteAppDbInTransaction(ProgramContext& context, QWidget* owner,
                                                  const std::vector<AppDbStatement>& statements) {
    std::vector<std::shared_ptr<ado::Command>> commands;
    for (const AppDbStatement& statement : statements) commands.push_back(appDbCommand(context, statement.text));
    ado::Connection& connection = *context.requireAppDbConnection();
    return context.engineCall().run(owner, "Writing to the application database", [&] {
        std::vector<std::int64_t> affected;
        connection.beginTrans();
        try {
            for (std::size_t i = 0; i < commands.size(); ++i)
                affected.push_back(executeWrite(*commands[i], statements[i].values));
            connection.commitTrans();
        } catch (...) {  // any failure is raised again after this
            rollBackQuietly(connection);
            throw;
        }
        return affected;
    });
}

}  // namespace tarnwick
