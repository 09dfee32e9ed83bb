#pragma once
// An ADO command: a statement with "?" parameters, a table, or a stored procedure, run on
// its active connection.

#include "ado/connection.h"
#include "ado/parameter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {

class Recordset;

enum CommandType : std::int32_t {
    adCmdUnspecified = -1,
    adCmdText = 1,
    adCmdTable = 2,
    adCmdStoredProc = 4,
    adCmdUnknown = 8,
    adCmdTableDirect = 512,
};

class Command : public automation::Object {
public:
    Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    static std::shared_ptr<Command> create() { return std::make_shared<Command>(); }

    const std::shared_ptr<Connection>& activeConnection() const { return connection_; }
    void setActiveConnection(std::shared_ptr<Connection> connection) { connection_ = std::move(connection); }
    const std::string& commandText() const { return text_; }
    void setCommandText(const std::string& text) { text_ = text; }
    CommandType commandType() const { return type_; }
    void setCommandType(CommandType type) { type_ = type; }

    Parameters& parameters() { return parameters_; }
    std::shared_ptr<Parameter> createParameter(const std::string& name = {}, DataType type = adEmpty,
                                               ParameterDirection direction = adParamInput, std::int32_t size = 0,
                                               const automation::Variant& value = {}) const;

    // Runs the command with its parameters; values given here replace those of the input
    // parameters in order (and make input parameters when the command has none). Output
    // parameters hold their values afterwards. Returns the first result as Connection::execute.
    std::shared_ptr<Recordset> execute(std::int64_t* recordsAffected = nullptr,
                                       const std::vector<automation::Variant>& parameterValues = {},
                                       std::int32_t options = adOptionUnspecified);
    // Runs the command once for each row that nextRow gives, a value for each parameter in
    // order: prepared once, the rows sent in arrays where the data source takes them. The
    // parameters say the types. Returns the rows run; a refused row raises its failure.
    std::int64_t executeForEachRow(const NextRow& nextRow);
    // Recordset.Open with this command: fills the closed recordset with the first result
    // (it stays closed for a statement without rows) and binds it to the connection for
    // UpdateBatch and Requery.
    void openInto(const std::shared_ptr<Recordset>& recordset);

    // The statement that the provider runs: the text, "SELECT * FROM" the table, or the ODBC
    // call escape of the procedure with one marker per parameter. The table's or procedure's
    // name is written with the data source's quotes (each part of "schema.name" on its own).
    std::string statementText() const;

private:
    friend class Parameters;
    // The procedure's CALL statement, for a data source whose call escape cannot reach it.
    std::string procedureCallText() const;
    std::vector<std::shared_ptr<Parameter>> procedureParameters() const;
    std::shared_ptr<Recordset> run(std::int64_t* recordsAffected, const std::vector<automation::Variant>& values,
                                   const std::shared_ptr<Recordset>& into);
    Connection& requireConnection() const;
    std::string quotedTableName() const;
    std::string qualifiedName(bool everyPart) const;

    std::shared_ptr<Connection> connection_;
    std::string text_;
    CommandType type_ = adCmdUnknown;
    Parameters parameters_;
};

}  // namespace ado
