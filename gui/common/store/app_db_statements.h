#pragma once
// Statements of the program's own store, the application database, that carry values from
// users: the values are bound as parameters, never spliced into the text. The engine's read and
// write calls take no values, so such a statement runs as a command on the application
// database's connection (ZelkCon) after its "[zelk_default_dbalias]." prefixes are removed,
// where the application database runs its statements: in the program on the engine thread like
// every engine call (ProgramAppDatabase). Errors reach the caller.

#include "common/store/app_database.h"

#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace ado {
class Recordset;
}

namespace tarnwick {

class ProgramContext;

// The program's application database: the context's connection, its statements run on the
// engine thread under the owner's progress window (none unattended).
class ProgramAppDatabase final : public AppDatabase {
public:
    ProgramAppDatabase(ProgramContext& context, QWidget* owner);

    std::shared_ptr<ado::Connection> connection() override;
    void run(const std::string& caption, const std::function<void()>& work) override;

private:
    ProgramContext& context_;
    QWidget* owner_;
};

// The program's application database for the window: the statements below run on it under the
// window's progress window.
std::shared_ptr<AppDatabase> AppDatabaseOf(ProgramContext& context, QWidget* owner);

// The first field of the first row (ADO's error 3021 when there is none).
automation::Variant ReadAppDbValue(AppDatabase& database, std::string statement,
                                   const std::vector<automation::Variant>& values);

// The fields of the first row; none when the statement returns no row.
std::vector<automation::Variant> ReadAppDbRow(AppDatabase& database, std::string statement,
                                              const std::vector<automation::Variant>& values);

// The rows affected.
std::int64_t WriteAppDb(AppDatabase& database, std::string statement, const std::vector<automation::Variant>& values);

// Every row, as an open client-side recordset on its first row (Filter, Sort and Find work on
// it); the caller closes it.
std::shared_ptr<ado::Recordset> ReadAppDbRows(AppDatabase& database, std::string statement,
                                              const std::vector<automation::Variant>& values);

// One statement with its values, for WriteAppDbInTransaction.
struct AppDbStatement {
    std::string text;
    std::vector<automation::Variant> values;
};

// The statements in order in one transaction of ZelkCon, within one engine call: all of them
// are kept, or, when one fails, none (the transaction is rolled back and the failure raised).
// The rows each statement affected, in order.
std::vector<std::int64_t> WriteAppDbInTransaction(AppDatabase& database, const std::vector<AppDbStatement>& statements);

}  // namespace tarnwick
