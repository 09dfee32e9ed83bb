/*
 * Runs statements with bound values on the application database: reads of a value, a row or a
 * whole recordset, and writes alone or in a transaction. Each function first builds its command on
 * the calling thread, then executes it through AppDatabase::call, whose run decides where the work
 * happens. The work captures local variables by reference, so an implementation of run must not
 * return before the work has ended.
 */
#include "common/store/app_db_statements.h"

#include "common/framework/program_context.h"
#include "common/store/ado_helpers.h"

#include "ado/ado_error.h"
#include "zelk/sql_alias_prefixes.h"

namespace tarnwick {
namespace {

constexpr const char* kAppDbAlias = "zelk_default_dbalias";

// The statement without its application-database prefixes, as a command on its connection.
std::shared_ptr<ado::Command> appDbCommand(AppDatabase& database, std::string statement) {
    zelk::CollectAliasReferences(statement);  // writes the references in lower case
    // Must come second: the alias is given in lower case, which the references have only after the
    // call above. The statement is a copy, so the caller's text stays unchanged.
    zelk::RemoveAliasReferences(statement, kAppDbAlias);
    return TextCommand(database.connection(), statement);
}

std::int64_t executeWrite(ado::Command& command, const std::vector<automation::Variant>& values) {
    std::int64_t affected = 0;
    std::shared_ptr<ado::Recordset> rows = command.execute(&affected, values);
    // Execute may hand back a recordset even for a write. CloseAdoObject accepts a null or closed
    // one and does not throw, so the count is still returned.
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

std::shared_ptr<ado::Connection> DirectAppDatabase::connection() { return connection_; }

void DirectAppDatabase::run(const std::string&, const std::function<void()>& work) { work(); }

// Keeps a reference and a plain pointer, so the context and the owner must outlive this object,
// also when it is shared through AppDatabaseOf.
ProgramAppDatabase::ProgramAppDatabase(ProgramContext& context, QWidget* owner) : context_(context), owner_(owner) {}

std::shared_ptr<ado::Connection> ProgramAppDatabase::connection() { return context_.requireAppDbConnection(); }

void ProgramAppDatabase::run(const std::string& caption, const std::function<void()>& work) {
    context_.engineCall().run(owner_, QString::fromStdString(caption), work);
}

std::shared_ptr<AppDatabase> AppDatabaseOf(ProgramContext& context, QWidget* owner) {
    return std::make_shared<ProgramAppDatabase>(context, owner);
}

std::vector<automation::Variant> ReadAppDbRow(AppDatabase& database, std::string statement,
                                              const std::vector<automation::Variant>& values) {
    // Built before the call, so a missing connection raises without any work being started.
    auto command = appDbCommand(database, std::move(statement));
    return database.call("Reading the application database", [&] {
        std::shared_ptr<ado::Recordset> rows = command->execute(nullptr, values);
        // Separates two cases: a statement that yields no recordset, such as an UPDATE, raises
        // here, while a SELECT that finds nothing passes and gives an empty vector.
        RaiseIfClosed(rows, "The statement returned no records.");
        std::vector<automation::Variant> row;
        // Reading a field can throw, so the recordset is closed on both ways out; the values have
        // been copied into the vector by then.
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

automation::Variant ReadAppDbValue(AppDatabase& database, std::string statement,
                                   const std::vector<automation::Variant>& values) {
    std::vector<automation::Variant> row = ReadAppDbRow(database, std::move(statement), values);
    // Only a missing row ends here. A row whose first field is Null has one element or more, and
    // its Null is returned as the value.
    if (row.empty()) ado::raiseRecordsetError(ado::error::adErrNoCurrentRecord);
    return std::move(row.front());
}

std::int64_t WriteAppDb(AppDatabase& database, std::string statement, const std::vector<automation::Variant>& values) {
    auto command = appDbCommand(database, std::move(statement));
    return database.call("Writing to the application database", [&] { return executeWrite(*command, values); });
}

std::shared_ptr<ado::Recordset> ReadAppDbRows(AppDatabase& database, std::string statement,
                                              const std::vector<automation::Variant>& values) {
    auto command = appDbCommand(database, std::move(statement));
    return database.call("Reading the application database", [&] {
        std::shared_ptr<ado::Recordset> rows = command->execute(nullptr, values);
        RaiseIfClosed(rows, "The statement returned no records.");
        return rows;
    });
}

std::vector<std::int64_t> WriteAppDbInTransaction(AppDatabase& database,
                                                  const std::vector<AppDbStatement>& statements) {
    std::vector<std::shared_ptr<ado::Command>> commands;
    // Every command is built before the transaction begins, so a failure in building one leaves no
    // transaction open.
    for (const AppDbStatement& statement : statements) commands.push_back(appDbCommand(database, statement.text));
    ado::Connection& connection = *database.connection();
    return database.call("Writing to the application database", [&] {
        std::vector<std::int64_t> affected;
        // Stands before the try, because there is nothing to roll back when the transaction cannot
        // begin.
        connection.beginTrans();
        try {
            // commands[i] was built from statements[i], so the shared index pairs text and values.
            // If the second of three statements fails, the third never runs, the first is rolled
            // back and no counts are returned.
            for (std::size_t i = 0; i < commands.size(); ++i)
                affected.push_back(executeWrite(*commands[i], statements[i].values));
            // Inside the try, so a failing commit is rolled back and raised as well.
            connection.commitTrans();
        } catch (...) {  // any failure is raised again after this
            rollBackQuietly(connection);
            throw;
        }
        return affected;
    });
}

}  // namespace tarnwick
