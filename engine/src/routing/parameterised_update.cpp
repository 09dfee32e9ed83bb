#include "routing/parameterised_update.h"

#include "base/engine_services.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/date_time_value.h"
#include "ado/recordset.h"
#include "automation/runtime_errors.h"
#include "sql/select_lists.h"
#include "sqltext/date_time_ranges.h"
#include "storage/result_helpers.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_lists.h"
#include "zelk/user_interface.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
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

// The key columns of one statement of a keyed update, which its key conditions end, and the
// positions of their values among the fields of the rows that drive it.
class KeyConditions {
public:
    // nullLongKeys: a long key binds Null (the source row's read by it finds nothing).
    KeyConditions(const ado::Connection& connection, const ado::Fields& keys, const std::vector<std::string>& names,
                  std::size_t first, bool nullLongKeys)
        : kind_(connection.properties().dbmsKind()), names_(names), first_(first), nullLongKeys_(nullLongKeys) {
        // another program may have written a date-time key in another form of its moment
        for (std::size_t j = 0; j < names.size(); ++j)
            ranged_.push_back(sqltext::comparesDateTimesAsTexts(kind_) && ado::isDateType(keys.item(first + j).type()));
    }

    bool anyRanged() const { return std::find(ranged_.begin(), ranged_.end(), true) != ranged_.end(); }

    // The statement with its conditions written for the connection.
    std::string statement(const std::string& planned) const {
        const std::string plain = FillListTemplate("$1=?", names_, " and ");
        if (!anyRanged() || !planned.ends_with(plain)) return planned;
        std::string conditions;
        for (std::size_t j = 0; j < names_.size(); ++j)
            conditions += (j ? " and " : "") + (ranged_[j] ? sqltext::boundDateTimeRange(names_[j]) : names_[j] + "=?");
        return planned.substr(0, planned.size() - plain.size()) + conditions;
    }

    // Appends the keys' parameters to the command, after those it has; a key compared by
    // equality takes the parameter that plain makes of its field.
    void appendParameters(ado::Command& command, const ado::Fields& keys,
                          const std::function<std::shared_ptr<ado::Parameter>(const ado::Field&)>& plain) const {
        for (std::size_t j = 0; j < names_.size(); ++j) {
            const ado::Field& key = keys.item(first_ + j);
            if (!ranged_[j]) {
                command.parameters().append(plain(key));
                continue;
            }
            const std::int32_t size = std::max(kRangeTextSize, key.definedSize() + 1);
            for (std::size_t bound = 0; bound < sqltext::kBoundRangeTexts; ++bound)
                command.parameters().append(command.createParameter({}, ado::adBSTR, ado::adParamInput, size));
        }
    }

    // Sets the keys' parameters from the current row, from the parameter at index on.
    void setParameters(ado::Command& command, const ado::Fields& keys, std::size_t index) const {
        for (std::size_t j = 0; j < names_.size(); ++j) {
            const ado::Field& key = keys.item(first_ + j);
            if (!ranged_[j]) {
                ado::Parameter& parameter = command.parameters().item(index++);
                if (nullLongKeys_ && ado::isLongType(key.type()))
                    parameter.setValue(automation::Variant::null());
                else
                    SetParameterFromField(parameter, key);
                continue;
            }
            const automation::Variant& value = key.value();
            std::optional<sqltext::DateTimeTextRange> range;
            if (value.type() == automation::VarType::Date)
                range = sqltext::dateTimeTextRange(
                    ado::dateTimeValueOf(value.toDate(), ado::dateShapeOf(key.type()), kind_));
            else if (!value.isNull() && !value.isEmpty())
                range = sqltext::textRangeOf(value.toString());  // a text the key column holds
            // a Null key finds no row, as "k=Null" finds none
            const sqltext::DateTimeTextRange texts = range.value_or(sqltext::DateTimeTextRange{});
            for (const std::string* bound : sqltext::boundRangeTexts(texts))
                command.parameters().item(index++).setValue(range ? automation::Variant(*bound)
                                                                  : automation::Variant::null());
        }
    }

private:
    // room for the longest text of a moment's range: "yyyy-mm-dd hh:mm:ss.ffffff" (a key's own text as long as
    // its column holds)
    static constexpr std::int32_t kRangeTextSize = 32;

    sqltext::DbmsKind kind_;
    const std::vector<std::string>& names_;
    std::size_t first_;
    bool nullLongKeys_;
    std::vector<bool> ranged_;
};

}  // namespace

std::int32_t RunParameterisedUpdate(const std::shared_ptr<ado::Connection>& readConnection,
                                    const std::shared_ptr<ado::Connection>& writeConnection,
                                    const std::string& readStatement, const std::string& writeStatement,
                                    const std::vector<std::string>& keys) {
    const OpenRowset read(readConnection->execute(readStatement));
    ado::Recordset* rows = read.get();
    if (!hasRows(rows)) return 0;
    auto& fields = rows->fields();
    if (fields.count() > kMaxParameterisedColumns)
        automation::raiseRuntimeError(automation::vb_error::kSubscriptOutOfRange);

    // the row's last columns are the keys whose conditions end the statement
    const std::size_t values = keys.size() <= fields.count() ? fields.count() - keys.size() : fields.count();
    const std::vector<std::string> none;
    const KeyConditions conditions(*writeConnection, fields, values < fields.count() ? keys : none, values, false);
    const BoundCommand command(writeConnection, conditions.statement(writeStatement));
    const auto typed = [&](const ado::Field& field) {
        return command->createParameter(field.name(), field.type(), ado::adParamInput, field.definedSize());
    };
    for (std::size_t i = 0; i < values; ++i) command->parameters().append(typed(fields.item(i)));
    conditions.appendParameters(*command, fields, typed);

    std::int64_t total = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        for (std::size_t i = 0; i < values; ++i) command->parameters().item(i).setValue(fields.item(i).value());
        conditions.setParameters(*command, fields, values);
        std::int64_t affected = -1;
        command->execute(&affected, {}, ado::adExecuteNoRecords);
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
                               const std::string& targetUpdate, const std::vector<std::string>& sourceKeys,
                               const std::vector<std::string>& targetKeys) {
    auto& keys = keyPairs.fields();
    const auto plain = [](ado::Command& command) {
        return [&command](const ado::Field& key) { return ParameterForField(command, key.info()); };
    };
    const KeyConditions sourceConditions(*source, keys, sourceKeys, targetKeys.size(), true);
    const KeyConditions targetConditions(*target, keys, targetKeys, 0, false);
    const std::string sourceQuery = sourceConditions.statement(sourceRowQuery);
    const std::vector<ado::FieldInfo> values = columnsOf(*source, sourceQuery);
    const BoundCommand sourceRow(source, sourceQuery);
    sourceConditions.appendParameters(*sourceRow, keys, plain(*sourceRow));
    const BoundCommand update(target, targetConditions.statement(targetUpdate));
    for (const ado::FieldInfo& value : values) update->parameters().append(ParameterForField(*update, value));
    targetConditions.appendParameters(*update, keys, plain(*update));

    std::int32_t updates = 0;
    if (keyPairs.bof() && keyPairs.eof()) return 0;
    for (keyPairs.moveFirst(); !keyPairs.eof(); keyPairs.moveNext()) {
        sourceConditions.setParameters(*sourceRow, keys, 0);
        const OpenRowset row(sourceRow->execute());
        if (!hasRows(row.get())) continue;
        auto& rowFields = row->fields();
        for (std::size_t i = 0; i < values.size(); ++i)
            SetParameterFromField(update->parameters().item(i), rowFields.item(i));
        targetConditions.setParameters(*update, keys, values.size());
        update->execute(nullptr, {}, ado::adExecuteNoRecords);
        ++updates;
        row->moveNext();
        if (!row->eof()) log.ShowMessage("Warning: target value is not unique");
    }
    return updates;
}

}  // namespace zelk
