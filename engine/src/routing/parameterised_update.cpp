#include "routing/parameterised_update.h"

#include "base/engine_services.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/runtime_errors.h"
#include "sql/select_lists.h"
#include "storage/result_helpers.h"
#include "zelk/engine_errors.h"
#include "zelk/user_interface.h"

#include <climits>
#include <vector>

namespace zelk {
namespace {

// A long parameter takes a value of any length.
constexpr std::int32_t kUnboundedSize = INT32_MAX;

bool hasRows(const ado::Recordset* rows) {
    return rows && rows->state() == ado::adStateOpen && !(rows->bof() && rows->eof());
}

// A command on the connection with the statement as its text, detached from the connection
// when it goes.
class BoundCommand {
public:
    BoundCommand(const std::shared_ptr<ado::Connection>& connection, const std::string& statement)
        : command_(ado::Command::create()) {
        command_->setActiveConnection(connection);
        command_->setCommandText(statement);
    }
    ~BoundCommand() { command_->setActiveConnection(nullptr); }
    BoundCommand(const BoundCommand&) = delete;
    BoundCommand& operator=(const BoundCommand&) = delete;

    ado::Command& operator*() const { return *command_; }
    ado::Command* operator->() const { return command_.get(); }

private:
    std::shared_ptr<ado::Command> command_;
};

}  // namespace

std::int32_t RunParameterisedUpdate(const std::shared_ptr<ado::Connection>& readConnection,
                                    const std::shared_ptr<ado::Connection>& writeConnection,
                                    const std::string& readStatement, const std::string& writeStatement) {
    const OpenRowset read(readConnection->execute(readStatement));
    ado::Recordset* rows = read.get();
    if (!hasRows(rows)) return 0;
    auto& fields = rows->fields();
    if (fields.count() > kMaxParameterisedColumns)
        automation::raiseRuntimeError(automation::vb_error::kSubscriptOutOfRange);

    const BoundCommand command(writeConnection, writeStatement);
    for (std::size_t i = 0; i < fields.count(); ++i) {
        const ado::Field& field = fields.item(i);
        command->parameters().append(
            command->createParameter(field.name(), field.type(), ado::adParamInput, field.definedSize()));
    }

    std::int64_t total = 0;
    std::vector<automation::Variant> values(fields.count());
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = fields.item(i).value();
        std::int64_t affected = -1;
        command->execute(&affected, values, ado::adExecuteNoRecords);
        if (affected > 0) total += affected;
    }
    return static_cast<std::int32_t>(total);
}

// Long text keeps a text type: its bytes sent as binary would reach a text column of these
// databases as bytes of another encoding, or be refused.
std::shared_ptr<ado::Parameter> ParameterForField(const ado::Command& command, const ado::FieldInfo& field) {
    if (ado::isLongType(field.type)) return command.createParameter({}, field.type, ado::adParamInput, kUnboundedSize);
    return command.createParameter({}, ado::adBSTR, ado::adParamInput, field.definedSize);
}

// The data-access layer holds each value of a client-side result whole, so a long value is
// handed over whole instead of copied again piece by piece.
void SetParameterFromField(ado::Parameter& parameter, const ado::Field& field) {
    parameter.setValue(automation::Variant::null());
    parameter.setValue(field.value());
}

std::int32_t CopyRowsWithParameters(EngineLog& log, const std::shared_ptr<ado::Connection>& source,
                                    const std::shared_ptr<ado::Connection>& target, const std::string& select,
                                    const std::string& insert) {
    std::int32_t copied = 0;
    try {
        const OpenRowset read(source->execute(select));
        ado::Recordset* rows = read.get();
        if (!hasRows(rows)) return 0;
        auto& fields = rows->fields();
        const BoundCommand command(target, insert);
        for (std::size_t i = 0; i < fields.count(); ++i)
            command->parameters().append(ParameterForField(*command, fields.item(i).info()));
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            for (std::size_t i = 0; i < fields.count(); ++i)
                SetParameterFromField(command->parameters().item(i), fields.item(i));
            command->execute(nullptr, {}, ado::adExecuteNoRecords);
            ++copied;
        }
    } catch (const std::exception&) {
        log.ShowMessage(CurrentErrorDescription());
    }
    return copied;
}

namespace {

std::vector<ado::FieldInfo> columnsOf(ado::Connection& connection, const std::string& query) {
    const OpenRowset probe(connection.execute(EmptyResultQuery(query)));
    std::vector<ado::FieldInfo> columns;
    if (probe && probe->state() == ado::adStateOpen)
        for (const ado::Field& field : probe->fields()) columns.push_back(field.info());
    return columns;
}

}  // namespace

std::int32_t ApplyKeyedUpdates(EngineLog& log, ado::Recordset& keyPairs, const std::shared_ptr<ado::Connection>& source,
                               const std::shared_ptr<ado::Connection>& target, const std::string& sourceRowQuery,
                               const std::string& targetUpdate, std::size_t s, std::size_t t) {
    const std::vector<ado::FieldInfo> values = columnsOf(*source, sourceRowQuery);
    auto& keys = keyPairs.fields();
    const BoundCommand sourceRow(source, sourceRowQuery);
    for (std::size_t j = 0; j < s; ++j)
        sourceRow->parameters().append(ParameterForField(*sourceRow, keys.item(t + j).info()));
    const BoundCommand update(target, targetUpdate);
    for (const ado::FieldInfo& value : values) update->parameters().append(ParameterForField(*update, value));
    for (std::size_t j = 0; j < t; ++j) update->parameters().append(ParameterForField(*update, keys.item(j).info()));

    std::int32_t updates = 0;
    if (keyPairs.bof() && keyPairs.eof()) return 0;
    for (keyPairs.moveFirst(); !keyPairs.eof(); keyPairs.moveNext()) {
        for (std::size_t j = 0; j < s; ++j) {
            const ado::Field& key = keys.item(t + j);
            ado::Parameter& parameter = sourceRow->parameters().item(j);
            if (ado::isLongType(key.type()))
                parameter.setValue(automation::Variant::null());
            else
                SetParameterFromField(parameter, key);
        }
        const OpenRowset row(sourceRow->execute());
        if (!hasRows(row.get())) continue;
        auto& rowFields = row->fields();
        for (std::size_t i = 0; i < values.size(); ++i)
            SetParameterFromField(update->parameters().item(i), rowFields.item(i));
        for (std::size_t j = 0; j < t; ++j)
            SetParameterFromField(update->parameters().item(values.size() + j), keys.item(j));
        update->execute(nullptr, {}, ado::adExecuteNoRecords);
        ++updates;
        row->moveNext();
        if (!row->eof()) log.ShowMessage("Warning: target value is not unique");
    }
    return updates;
}

}  // namespace zelk
