#include "sync/validation.h"

#include "ado/recordset.h"
#include "ado/row_loader.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "sql/flag_packing.h"
#include "sync/sync_statements.h"
#include "sync/validation_query.h"
#include "zelk/engine_errors.h"
#include "zelk/recordset_copy.h"
#include "zelk/sql_lists.h"
#include "zelk/user_interface.h"

#include <algorithm>
#include <utility>

namespace zelk {
namespace {

using automation::Variant;

constexpr const char* kFirstMaskField = "FailedRuleNoGroup1";   // rules 1 to 32
constexpr const char* kSecondMaskField = "FailedRuleNoGroup2";  // rules 33 to 64

// The failed-rows recordset: the key fields of the validation query's result, then the two
// mask words.
std::shared_ptr<ado::Recordset> newFailedRows(EngineLog& log, ado::Recordset& rows, std::size_t keyCount) {
    try {
        auto failed = ado::Recordset::create();
        failed->setCursorLocation(ado::adUseClient);
        for (std::size_t i = 0; i < keyCount && i < rows.fields().count(); ++i)
            AppendFieldCopy(*failed, rows.fields().item(i));
        failed->fields().append(kFirstMaskField, ado::adUnsignedInt);
        failed->fields().append(kSecondMaskField, ado::adUnsignedInt);
        failed->open();
        return failed;
    } catch (...) {  // any failure is raised again after this
        log.ShowMessage("In NewVldRst: " + CurrentErrorDescription());
        ReRaiseError();
    }
}

Variant maskWord(std::int32_t packed) { return Variant(static_cast<std::int64_t>(static_cast<std::uint32_t>(packed))); }

bool conditionHolds(const Variant& value) { return !value.isNull() && value.toBool(); }

// Makes room in the report for a line of about `line` bytes more. A long report grows in large
// steps (up to eight times its length, at least twice): it is then copied about once in all,
// and the room not yet written takes no memory until it is.
void makeRoom(std::string& report, std::size_t line) {
    constexpr std::size_t kLargestStep = std::size_t{256} << 20;
    const std::size_t needed = report.size() + line;
    if (needed <= report.capacity()) return;
    report.reserve(needed + std::max(needed, std::min(7 * needed, kLargestStep)));
}

}  // namespace

std::shared_ptr<ado::Recordset> Validation::Validate(const std::string& TableOrQuery, const std::string& keyFields,
                                                     const std::vector<std::string>& rules,
                                                     std::vector<std::string>& errMessages, std::string& logMessage) {
    const std::vector<std::string> keys = SplitKeyFields(keyFields);
    const ValidationSource source = AnalyseValidationSource(TableOrQuery);
    if (!source.isQuery) aliases_.Aliases().RequireTableName(source.table);
    const ParsedRules parsed =
        ParseRules(runner_, log_, rules, keys, source.table, sync_statements::ExpressionRuleColumn);
    // The result is read once, from its first row to its end: only its current row is held.
    const auto rows = runner_.ExecuteOnAppDb(ValidationQuery(source, keyFields, parsed));
    auto failed = newFailedRows(log_, *rows, keys.size());

    const auto ruleColumns = ExpressionRuleColumns(*rows, parsed);
    std::vector<std::vector<std::size_t>> lookupFields;
    for (const auto& state : parsed.states)
        lookupFields.push_back(state.isLookup() ? RuleFieldPositions(*rows, state) : std::vector<std::size_t>{});

    std::vector<bool> broken;
    std::string messages;
    std::vector<Variant> keyValues(std::min(keys.size(), rows->fields().count()));
    // The failed rows are packed as they come and join their recordset at the end.
    ado::RowLoader loading(*failed);
    for (; !rows->eof(); rows->moveNext()) {
        broken.assign(rules.size(), false);
        bool anyBroken = false;
        messages.clear();
        for (std::size_t r = 0; r < rules.size(); ++r) {
            const RuleState& state = parsed.states[r];
            const bool passes = state.isLookup() ? RowPassesRule(*rows, lookupFields[r], state)
                                                 : conditionHolds(rows->fields().item(*ruleColumns[r]).value());
            if (passes) continue;
            broken[r] = anyBroken = true;
            AppendItem(messages, r < errMessages.size() ? errMessages[r] : std::string(), "; ");
        }
        // A broken rule whose message is empty still makes the row a failed one.
        if (!anyBroken) continue;
        std::int32_t low = 0;
        std::int32_t high = 0;
        PackFlags(broken, low, high, log_.Messages());
        // Each key value is read once: its text goes to the report, then the value itself to
        // the failed row.
        for (std::size_t i = 0; i < keyValues.size(); ++i) keyValues[i] = rows->fields().item(i).value();
        // the key values' text is seldom longer than this
        constexpr std::size_t kRowTextRoom = 256;
        makeRoom(logMessage, kRowTextRoom + messages.size());
        if (!logMessage.empty()) logMessage += "\r\n";
        AppendRowText(logMessage, keyValues, false);
        logMessage += ": ";
        logMessage += messages;
        for (Variant& value : keyValues) loading.put(std::move(value));
        loading.put(maskWord(low));
        loading.put(maskWord(high));
        loading.endRow();
    }
    loading.finish();
    rows->close();
    if (failed->recordCount() > 0) failed->moveFirst();
    return failed;
}

}  // namespace zelk
