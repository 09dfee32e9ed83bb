/*
 * Runs a stored procedure's command once under a stopwatch and turns what it gave into copies and
 * texts. RunProcedure either hands the first result to CollectResults, which follows the chain of
 * next results to its end, or copies only the first row set and closes it. The two functions at
 * the end write output values as text and differ over null and numbers.
 */
#include "procedures/procedure_results.h"

#include "common/helpers/stopwatch.h"

#include "common/results/recordset_utilities.h"

#include "ado/command.h"
#include "ado/recordset.h"
#include "automation/vb_number.h"

namespace tarnwick {
namespace {

constexpr const char* kUnknownCountText = "-1 records affected.";

}  // namespace

std::string RecordsAffectedText(std::int64_t count) { return std::to_string(count) + " records affected."; }

std::shared_ptr<automation::Collection> CollectResults(std::shared_ptr<ado::Recordset> first, std::int64_t affected) {
    auto results = std::make_shared<automation::Collection>();
    // Each step overwrites affected, so the count always belongs to current; the caller's value
    // serves the first result.
    for (std::shared_ptr<ado::Recordset> current = std::move(first); current;
         current = current->nextRecordset(&affected)) {
        if (isOpen(current))
            results->add(automation::Variant(CopyRecordset(*current, "")));
        else
            results->add(automation::Variant(RecordsAffectedText(affected)));
    }
    // Items count from 1, so item(count()) is the last. Only one trailing text goes; an earlier
    // "-1 records affected." stays.
    if (results->count() > 0) {
        const automation::Variant& last = results->item(results->count());
        if (last.isString() && *last.stringValue() == kUnknownCountText) results->remove(results->count());
    }
    return results;
}

ProcedureRun RunProcedure(ado::Command& command, bool multipleResults, dt& stopwatch) {
    ProcedureRun run;
    std::shared_ptr<ado::Recordset> result;
    try {
        std::int64_t affected = -1;
        stopwatch.TStart();
        result = command.execute(&affected);
        run.time = stopwatch.TStop();
        run.gaveRecordset = result != nullptr;
        if (!result) return run;
        if (multipleResults) {
            // Passed as a copy, so result still holds the first set for the handler below if the
            // walk throws.
            run.results = CollectResults(result, affected);
        } else if (isOpen(result)) {
            run.recordCount = result->recordCount();
            run.rows = CopyRecordset(*result, "");
            result->close();
        }
        return run;
    } catch (...) {  // any failure is raised again after this
        if (isOpen(result)) result->close();
        throw;
    }
}

std::string OutputValueText(const automation::Variant& value) {
    return value.isNull() ? std::string("NULL") : value.textOrEmpty();
}

std::string QueryOutputValueText(const automation::Variant& value) {
    // Boolean is left out so that it keeps its own text instead of becoming a number.
    if (value.isNumberKind() && value.type() != automation::VarType::Boolean) return automation::Str(value);
    return value.textOrEmpty();
}

}  // namespace tarnwick
