#pragma once
// Scripted data sources for tests of code that talks to a server no test machine has (Oracle):
// while a ScriptedConnections object lives, a connection whose string names one of its data
// sources (by "DSN" or "Data Source", without regard to case) opens that source instead of a
// real provider. A source answers the statement texts it was given, exactly as written, with
// rows, an error or a reply made from the call's parameters; any other text fails loudly.
// Every execution is recorded with its text and its parameters as they were bound.

#include "ado/connection_errors.h"
#include "ado/field_info.h"
#include "ado/parameter.h"
#include "ado/schema.h"
#include "automation/variant.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ado::testing {

// A result with rows: the columns, then one list of values per row.
struct ScriptedRows {
    std::vector<FieldInfo> columns;
    std::vector<std::vector<automation::Variant>> rows;
};

// One result of an execution: rows, or the count of records a statement changed.
struct ScriptedResult {
    std::optional<ScriptedRows> rows;
    std::int64_t recordsAffected = -1;
};

// A reply computed from the bound parameters; it may set the values of output parameters.
using ScriptedReply = std::function<std::vector<ScriptedResult>(std::vector<ParameterInfo>& parameters)>;

struct RecordedExecution {
    std::string text;
    std::vector<ParameterInfo> parameters;  // as bound, before any output value was set
};

class ScriptedDataSource {
public:
    explicit ScriptedDataSource(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // --- the script
    void setProperty(const std::string& name, automation::Variant value);
    void answerRows(const std::string& text, ScriptedRows rows);
    void answerError(const std::string& text, const std::string& description);
    void answer(const std::string& text, ScriptedReply reply);
    // The schema rowset of that kind; kinds without rows of their own are empty.
    void answerSchema(SchemaEnum kind, std::vector<std::map<std::string, automation::Variant>> rows);
    // Opening fails with this description.
    void refuseOpen(const std::string& description) { refusal_ = description; }

    // --- what happened
    const std::vector<RecordedExecution>& executions() const { return executions_; }
    std::size_t countOf(const std::string& text) const;
    const std::vector<std::string>& openedWith() const { return opened_; }
    void clearRecords() { executions_.clear(); }

    // --- used by the scripted provider
    struct Answer {
        std::optional<std::string> error;
        ScriptedReply reply;
    };
    const Answer* answerFor(const std::string& text) const;
    void record(RecordedExecution execution) { executions_.push_back(std::move(execution)); }
    void recordOpening(const std::string& connectionString) { opened_.push_back(connectionString); }
    const std::optional<std::string>& refusal() const { return refusal_; }
    const std::vector<std::pair<std::string, automation::Variant>>& properties() const { return properties_; }
    const std::map<SchemaEnum, std::vector<std::map<std::string, automation::Variant>>>& schemas() const {
        return schemas_;
    }

private:
    std::string name_;
    std::vector<std::pair<std::string, automation::Variant>> properties_;
    std::map<std::string, Answer> answers_;
    std::map<SchemaEnum, std::vector<std::map<std::string, automation::Variant>>> schemas_;
    std::optional<std::string> refusal_;
    std::vector<RecordedExecution> executions_;
    std::vector<std::string> opened_;
};

// Puts the scripted sources in place of the providers while it lives (one at a time).
class ScriptedConnections {
public:
    ScriptedConnections();
    ~ScriptedConnections();
    ScriptedConnections(const ScriptedConnections&) = delete;
    ScriptedConnections& operator=(const ScriptedConnections&) = delete;

    ScriptedDataSource& add(const std::string& name);

private:
    std::vector<std::shared_ptr<ScriptedDataSource>> sources_;
};

// A column of a scripted result.
FieldInfo Column(const std::string& name, DataType type = adVarChar, std::int32_t size = 4000);

}  // namespace ado::testing
