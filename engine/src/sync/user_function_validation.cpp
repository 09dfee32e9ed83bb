// Validate2: the validation query runs in a user-function host, so that its rule columns may
// call the functions of "UserFun.mdb"; each rule column's value says whether the row passes
// (an empty text, True, or 0) or why it fails.

#include "sync/validation.h"

#include "ado/recordset.h"
#include "ado/row_loader.h"
#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "sync/user_function_host.h"
#include "sync/validation_query.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/recordset_copy.h"
#include "zelk/sql_lists.h"
#include "zelk/text_values.h"
#include "zelk/user_interface.h"

namespace zelk {
namespace {

using automation::Variant;

enum class ResultClass { Text, Boolean, Integer, Other };

constexpr const char* kOtherTypeMessage = "User defined function should return string or boolean or integer";

ResultClass classOf(ado::DataType type) {
    switch (type) {
    case ado::adWChar:
    case ado::adVarChar:
    case ado::adChar:
    case ado::adVarWChar: return ResultClass::Text;
    case ado::adBoolean: return ResultClass::Boolean;
    case ado::adUnsignedTinyInt:
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adTinyInt:
    case ado::adUnsignedInt:
    case ado::adUnsignedSmallInt: return ResultClass::Integer;
    default: return ResultClass::Other;
    }
}

// The class of each rule: look-up rules are judged as Booleans; an expression rule by the type
// of its column, shown once when it is none of the three (such a rule is not judged).
std::vector<ResultClass> ruleClasses(EngineLog& log, const ado::Recordset& rows,
                                     const std::vector<std::optional<std::size_t>>& ruleColumns) {
    std::vector<ResultClass> classes;
    for (const auto& column : ruleColumns) {
        classes.push_back(column ? classOf(rows.fields().item(*column).type()) : ResultClass::Boolean);
        if (classes.back() == ResultClass::Other) log.ShowMessage(kOtherTypeMessage);
    }
    return classes;
}

bool passes(ResultClass resultClass, const Variant& value) {
    if (value.isNull()) automation::raiseRuntimeError(automation::vb_error::kInvalidUseOfNull);
    switch (resultClass) {
    case ResultClass::Text: return TrimBlankChars(value.toString()).empty();
    case ResultClass::Boolean: return value.toBool();
    case ResultClass::Integer: return value.toInt16() == 0;
    default: return true;
    }
}

// What follows the row text in the line of a broken rule.
std::string brokenRuleText(ResultClass resultClass, const Variant& value, std::size_t ruleNumber,
                           std::size_t ruleCount) {
    if (ruleCount == 1) return ": " + VariantText(value);
    const std::string rule = ": Rule" + std::to_string(ruleNumber) + "broken";
    switch (resultClass) {
    case ResultClass::Integer: return rule + ", Value=" + VariantText(value);
    case ResultClass::Text: return rule + ", " + VariantText(value);
    default: return rule;
    }
}

// The statement's rows from a host opened on the application database with the user-function
// database attached; the host is told to detach and end on every way out.
std::shared_ptr<ado::Recordset> RunUserFunctionQuery(const std::string& statement, const EngineShared& shared) {
    UserFunctionHost host(shared.AppDbPath());
    try {
        host.StartSession();
        host.AttachDatabase(shared.UserFunDbPath());
        auto rows = host.RunQuery(statement);
        host.DetachDatabase();
        host.EndSession();
        return rows;
    } catch (...) {  // any failure is raised again after this
        try {
            host.DetachDatabase();
        } catch (...) {
            // the query's failure is the one reported
        }
        host.EndSession();
        ReRaiseError();
    }
}

}  // namespace

std::shared_ptr<ado::Recordset> Validation::Validate2(const std::string& tableName, const std::string& keyFields,
                                                      const std::vector<std::string>& rules,
                                                      std::string& errLogBuffer) {
    const std::vector<std::string> keys = SplitKeyFields(keyFields);
    const ValidationSource source = AnalyseValidationSource(tableName);
    if (!source.isQuery) aliases_.Aliases().RequireTableName(source.table);
    const ParsedRules parsed =
        ParseRules(runner_, log_, rules, keys, source.table, [](const std::string& rule, std::size_t) { return rule; });
    std::string query = ValidationQuery(source, keyFields, parsed);
    runner_.FormatQuery(query, {});
    const auto rows = RunUserFunctionQuery(query, runner_.Shared());
    auto failed = CloneRecordsetStructure(*rows, {});

    // Each expression rule reads its own column, also when look-up rules stand between them.
    const auto ruleColumns = ExpressionRuleColumns(*rows, parsed);
    const auto classes = ruleClasses(log_, *rows, ruleColumns);
    std::vector<std::vector<std::size_t>> lookupFields;
    for (const auto& state : parsed.states)
        lookupFields.push_back(state.isLookup() ? RuleFieldPositions(*rows, state) : std::vector<std::size_t>{});

    // The failed rows are packed as they come and join their recordset at the end.
    ado::RowLoader loading(*failed);
    for (; !rows->eof(); rows->moveNext()) {
        std::string rowText;
        for (std::size_t j = 0; j < rules.size(); ++j) {
            if (classes[j] == ResultClass::Other) continue;
            const RuleState& state = parsed.states[j];
            Variant value;
            if (state.isLookup()) {
                value = Variant(RowPassesRule(*rows, lookupFields[j], state));
            } else {
                value = rows->fields().item(*ruleColumns[j]).value();
            }
            if (passes(classes[j], value)) continue;
            if (rowText.empty()) rowText = RowText(*rows, keys.size(), true);
            const std::string tail = state.isLookup() ? ": Rule" + std::to_string(j + 1) + "broken"
                                                      : brokenRuleText(classes[j], value, j + 1, rules.size());
            AppendItem(errLogBuffer, rowText + tail, "\r\n");
        }
        if (rowText.empty()) continue;
        for (std::size_t i = 0; i < rows->fields().count(); ++i) loading.put(rows->fields().item(i).value());
        loading.endRow();
    }
    loading.finish();
    rows->close();
    if (failed->recordCount() > 0) failed->moveFirst();
    return failed;
}

}  // namespace zelk
