// A data source whose rows and answers a test scripts: a provider the connection opens like
// any other.

#include "ado/scripted_data_source.h"

#include "connection_string.h"
#include "provider_opener.h"
#include "schema_rowsets.h"

#include "sqltext/scanner.h"

#include <algorithm>
#include <stdexcept>

namespace ado::testing {
namespace {

constexpr const char* kSource = "Scripted data source";

// Values belong to columns by position, so each row needs exactly as many values as there are
// columns. A misfit is a mistake in the test's script and throws logic_error, not a provider error
// that the code under test might handle.
Rowset rowsetOf(ScriptedRows rows) {
    Rowset rowset;
    rowset.fields = std::move(rows.columns);
    for (auto& row : rows.rows) {
        if (row.size() != rowset.fields.size()) throw std::logic_error("a scripted row does not fit its columns");
        rowset.rows.push_back(std::move(row));
    }
    return rowset;
}

// Answers a connection's calls from the source's script. It shares ownership of the source, so a
// connection still open after its ScriptedConnections object is gone keeps a valid source.
class ScriptedProvider : public Provider {
public:
    explicit ScriptedProvider(std::shared_ptr<ScriptedDataSource> source) : source_(std::move(source)) {}

    std::vector<Result> execute(const std::string& sql, std::vector<ParameterInfo>& parameters) override {
        // Recorded before the lookup and the reply, so unscripted and failing statements count
        // too, and the copied parameters show none of the reply's output values.
        source_->record({sql, parameters});
        const ScriptedDataSource::Answer* answer = source_->answerFor(sql);
        if (!answer) raiseProviderError(kProviderFailure, kSource, "No answer is scripted for: " + sql, "HY000");
        if (answer->error) raiseProviderError(kProviderFailure, kSource, *answer->error, "HY000");
        std::vector<Result> results;
        for (ScriptedResult& result : answer->reply(parameters)) {
            Result converted;
            if (result.rows) converted.rowset = rowsetOf(std::move(*result.rows));
            converted.recordsAffected = result.recordsAffected;
            results.push_back(std::move(converted));
        }
        // A reply without results still yields one default Result, so the caller receives at least
        // one.
        if (results.empty()) results.emplace_back();
        return results;
    }

    std::unique_ptr<ForwardCursor> openCursor(const std::string& sql) override {
        raiseProviderError(kProviderFailure, kSource, "A scripted data source has no forward cursor: " + sql);
    }
    // The returned function is empty: there is nothing to interrupt, and calling it would throw
    // std::bad_function_call.
    std::function<void()> interrupt() override { return {}; }
    // Transactions leave no trace: a rollback undoes neither recorded executions nor anything a
    // reply changed.
    void beginTransaction() override {}
    void commitTransaction() override {}
    void rollbackTransaction() override {}
    PropertyList properties() override { return source_->properties(); }
    std::string defaultDatabase() override { return {}; }
    void setDefaultDatabase(const std::string&) override {}

    // The restrictions are ignored, so a test gets every row scripted for the kind, whatever the
    // caller filters by.
    Rowset schema(SchemaEnum kind, const std::vector<automation::Variant>&) override {
        const auto scripted = source_->schemas().find(kind);
        if (scripted == source_->schemas().end()) return emptySchemaRowset(kind);
        SchemaRows rows(kind);
        for (const auto& row : scripted->second) {
            rows.add();
            for (const auto& [column, value] : row) rows.set(column, value);
        }
        return rows.take();
    }

    std::string quoteIdentifier(const std::string& name) override { return "\"" + name + "\""; }

private:
    std::shared_ptr<ScriptedDataSource> source_;
};

bool sameName(const std::string& a, const std::string& b) { return sqltext::equalsAsciiNoCase(a, b); }

}  // namespace

// A name set again keeps its place in the list and takes the new value. Names are compared
// exactly, case included.
void ScriptedDataSource::setProperty(const std::string& name, automation::Variant value) {
    for (auto& [key, held] : properties_)
        if (key == name) {
            held = std::move(value);
            return;
        }
    properties_.emplace_back(name, std::move(value));
}

void ScriptedDataSource::answerRows(const std::string& text, ScriptedRows rows) {
    // The lambda keeps its own rows and copies them on each call, as execute moves them out of the
    // result; the same text can thus be answered repeatedly. The -1 is the header's default for
    // recordsAffected.
    answer(text, [rows](std::vector<ParameterInfo>&) { return std::vector<ScriptedResult>{{rows, -1}}; });
}

void ScriptedDataSource::answerError(const std::string& text, const std::string& description) {
    // Shares one map with answer and answerRows, so the last call for a text wins. The reply stays
    // empty, which is why execute must test error before calling it.
    answers_[text] = Answer{description, {}};
}

void ScriptedDataSource::answer(const std::string& text, ScriptedReply reply) {
    answers_[text] = Answer{std::nullopt, std::move(reply)};
}

void ScriptedDataSource::answerSchema(SchemaEnum kind, std::vector<std::map<std::string, automation::Variant>> rows) {
    schemas_[kind] = std::move(rows);
}

std::size_t ScriptedDataSource::countOf(const std::string& text) const {
    return static_cast<std::size_t>(std::count_if(executions_.begin(), executions_.end(),
                                                  [&](const RecordedExecution& run) { return run.text == text; }));
}

// The pointer leads into the map and stays valid while other texts are added; scripting the same
// text again changes the answer it points to.
const ScriptedDataSource::Answer* ScriptedDataSource::answerFor(const std::string& text) const {
    const auto found = answers_.find(text);
    return found == answers_.end() ? nullptr : &found->second;
}

ScriptedConnections::ScriptedConnections() {
    // The opener captures this and searches sources_ at each opening, so sources added later are
    // found as well. It must therefore not outlive this object.
    ProviderOpener previous = replaceProviderOpener([this](const std::string& text) -> std::unique_ptr<Provider> {
        const ConnectionString string = parseConnectionString(text);
        // "Data Source" counts only when "DSN" is absent: "DSN=A;Data Source=B" looks for A alone.
        const std::string named = string.value("DSN").value_or(string.value("Data Source").value_or(""));
        for (const auto& source : sources_) {
            if (!sameName(source->name(), named)) continue;
            // Noted before the refusal is raised, so openedWith also lists the attempts that were
            // refused.
            source->recordOpening(text);
            if (source->refusal()) raiseProviderError(kProviderFailure, kSource, *source->refusal(), "08001");
            return std::make_unique<ScriptedProvider>(source);
        }
        return nullptr;
    });
    if (previous) throw std::logic_error("scripted connections are in place already");
}

// The body runs before sources_ is destroyed, so the opener is gone before the list it searches.
ScriptedConnections::~ScriptedConnections() { replaceProviderOpener({}); }

// Each source has its own allocation, so the returned reference survives later calls of add. If
// two sources share a name, the opener finds the one added first.
ScriptedDataSource& ScriptedConnections::add(const std::string& name) {
    sources_.push_back(std::make_shared<ScriptedDataSource>(name));
    return *sources_.back();
}

// Columns are always marked nullable, so a script may put NULL in any of them.
FieldInfo Column(const std::string& name, DataType type, std::int32_t size) {
    FieldInfo field;
    field.name = name;
    field.type = type;
    field.definedSize = size;
    field.attributes = adFldMayBeNull | adFldIsNullable;
    return field;
}

}  // namespace ado::testing
