#pragma once
// The desktop-database provider: a SQLite database file through the SQLite C API, with a busy
// time-out, since the same file is often open through ODBC at once. The file keeps the journal
// mode it has.

#include "../provider.h"
#include "ado/query_definitions.h"
#include "ado/sqlite_handles.h"

namespace ado::sqlite {

class SqliteProvider : public Provider {
public:
    explicit SqliteProvider(const std::string& path);
    ~SqliteProvider() override;

    std::vector<Result> execute(const std::string& sql, std::vector<ParameterInfo>& parameters) override;
    std::int64_t executeForEachRow(const std::string& sql, const std::vector<ParameterInfo>& parameters,
                                   const NextRow& nextRow) override;
    std::unique_ptr<ForwardCursor> openCursor(const std::string& sql) override;
    std::function<void()> interrupt() override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    PropertyList properties() override;
    std::string defaultDatabase() override { return {}; }
    // A database file has no catalogs to choose from.
    void setDefaultDatabase(const std::string& name) override;
    Rowset schema(SchemaEnum kind, const std::vector<automation::Variant>& restrictions) override;
    Rowset columnNames(const std::vector<automation::Variant>& restrictions) override;
    std::string quoteIdentifier(const std::string& name) override;
    QueryDefinitions* queryDefinitions() override { return &queries_; }
    bool namesIgnoreCase() const override { return true; }

private:
    // A statement run for each row, kept prepared for the next call with the same text.
    struct RowStatement {
        std::string sql;
        StatementPtr statement;
    };
    static constexpr std::size_t kKeptRowStatements = 16;

    void run(const char* sql);

    std::string path_;
    DatabasePtr database_;
    bool inTransaction_ = false;
    QueryDefinitions queries_{database_.get()};
    // Finalised before the database closes. Any other statement run on the connection may
    // change what a kept text means (a table dropped and made anew, a query definition): it
    // lets them all go.
    std::vector<RowStatement> rowStatements_;
};

}  // namespace ado::sqlite
